// The compiler's phases as the driver runs them. A phase whose module this
// build does not have yet says so on the standard output and reports false;
// nothing is faked and no object file is written then.
#ifndef PHASES_H
#define PHASES_H

// The parser's start hook (parserInit): 0 on success, 1 on failure.
int runParserInit();
// The parser's end hook (parserFinish).
void runParserFinish();

// Each returns true when the phase ran (with or without diagnostics), false
// when this build lacks it. A phase runs only while no error was counted;
// cerror may end any of them by throwing ErrorJump.
bool runParsePhase();      // yyparse: the high-level tree
bool runTranslatePhase();  // translateProgram, then the tree is freed
bool runCodePhases();      // generateCode, optimizer, emitter: the object file

// Frees whatever the phases built and did not free themselves (a phase ended
// by an error keeps its input); called by the driver after the sequence.
void releasePhaseProducts();

#endif
