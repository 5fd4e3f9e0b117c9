// Version banners of the tools and the notice line printed under them.
#ifndef BANNERS_H
#define BANNERS_H

const char *linkerBanner();
const char *librarianBanner();
const char *codConverterBanner();
const char *codShortBanner();
const char *hexConverterBanner();
// The notice line every tool prints under its banner (at most 63 characters,
// so the COD file can carry it).
const char *copyrightBanner();
// Texts kept for tools outside the toolchain's seven programs.
const char *coffDumpBanner();
const char *codDumpBanner();
const char *disassemblerBanner();

#endif
