// What static parameters and locals rule out: one object serves every call
// of its function.
//
// A function with '...' finds the arguments after its named parameters on
// the stack below the last one; a static named parameter lies elsewhere,
// so such a definition is error 1226 at the parameter. A function of static
// parameters or locals (the parameters declared 'static' or left to -Ol+,
// the locals left to -Ol+; a local declared 'static' is shared by the calls
// as C means it) that is called again while it runs gets the values of the
// inner call in the calls under way: a call cycle among the functions this
// file defines, through the calls it translates (not through pointers or
// other files, which it cannot see), is error 1227 at the call that leaves
// each such function towards itself, naming the cycle and the objects. So
// is a call from an interrupt routine of such a function that a function
// of the file outside the routine's own calls calls too (the routine may
// have interrupted that call; a routine of higher priority is outside a
// lower one's reach): error 1230 at the routine's call, unless the
// routine's save list holds the objects. A function of another file counts
// when the calls pass its arguments in static objects (its parameters
// declared 'static', or left to -Ol+): a section of the save list that this
// file does not define may hold those (the link checks that it does), one
// of this file's cannot (error 1240 when the list names no other). For a
// function of this file the save list must name every section that the
// unit placed its objects in. Which sections the unit defines and where it
// placed the objects only the code generator knows: those cases wait for
// checkInterruptedCallsSaved.
//
// The same calls show an interrupt routine called as a function: error
// 1231 at each caller's first call of it.
#ifndef TRNREENTRY_H
#define TRNREENTRY_H

#include <string>
#include <unordered_set>
#include <vector>

#include "sourcepos.h"

struct SymtblEntry;

// A parameter (a static one) or a local (static by default) of the
// function being defined; a static parameter of a function with '...' is
// error 1226 at pos.
void noteStaticObject(SymtblEntry *function, const SymtblEntry *object, bool parameter, SourcePos pos);
// A direct call of callee inside the definition of caller.
void noteCall(SymtblEntry *caller, SymtblEntry *callee, SourcePos pos);
// A call passes its argument number (from 1) in callee's static parameter
// object.
void noteStaticArgument(SymtblEntry *callee, int number);
// At the unit's end, once the interrupt records are attached: errors 1231
// for the calls of interrupt routines, 1230 and 1227 for the functions of
// static objects that run again while they run.
void checkStaticObjectsReentered();
// Once the code generator has placed the unit's objects (their section
// names): error 1230 for each call that waited for it, unless a section of
// the routine's save list holds every data object of the function; for a
// function of another file, error 1240 when every section of the list is
// one of the unit's (sectionsHere), none of which holds that file's objects.
void checkInterruptedCallsSaved(const std::unordered_set<std::string> &sectionsHere);
// The static objects of a function this file defines (its parameters
// declared 'static' or left to -Ol+, its locals left to -Ol+), in the order
// declared; none for any other function. For the compile record.
const std::vector<const SymtblEntry *> &staticObjectsOf(const SymtblEntry *function);
// Forgets the unit's functions and calls for another compilation.
void resetReentryChecks();

#endif
