/*
 * Short integer type names, guarded so that repeated inclusion defines them once.
 */
#ifndef UTIL_TYPES_H
#define UTIL_TYPES_H

typedef unsigned char u8;
typedef unsigned short u16;
typedef long i32;

#endif
