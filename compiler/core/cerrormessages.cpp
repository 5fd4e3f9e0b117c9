// The compiler's message table: number, text (a printf format the raising
// code fills) and explanation, in the order the help output lists them.
// Lookups take the first row with a number, so the order matters: 1134 is
// listed twice (multiplication first, division second).
#include "cerror.h"

// Supplies the data behind each numbered diagnostic: a number is looked up by scanning the rows,
// and the matching text is filled with the raising call's variable arguments. Rows are not sorted
// by number (1020 stands before 1002, 1175 before 1160), so a binary search would miss some.
// Conversions must match what callers pass, as with %ld in 1254 or %lu in 1232, because the
// compiler cannot check a format fetched at run time. Explanations are plain text, not formats:
// the one of 1135 holds a bare percent sign. Including cerror.h gives both constants external
// linkage, which const objects otherwise lack in C++.
const MessageEntry sMessageTable[] = {
    {100, "-internal- %s",
     "    An internal compiler error has occurred. Contact Velmont\nTechnical Support."},
    {101, "-internal- Out of memory", nullptr},
    {150, "-internal- objInstruction() - multiple instructions share the same label '%s'.", nullptr},
    {151, "-internal- populateExternalReferences() - symbol '%s' is not an external reference.", nullptr},
    {152, "-internal- objVariable() - variable '%s' is multiply defined.", nullptr},
    {153, "-internal- objFunctionBegin() - function '%s' is multiply defined.", nullptr},
    {154, "-internal- addAuxArrOrVar() - symbol '%s' has an SUE_def which is not in the Coff symbol table.",
     nullptr},
    {155, "-internal- Unable to initialize object layer", nullptr},
    {1000, "%s", ""},
    {1020, "unexpected input following '%s'",
     "The interrupt pragma, or a #line marker, holds more text after what it takes: the function name, "
     "a section name, and save= followed by names or section(\"NAME\") separated by commas. Common "
     "causes include a missing comma between the names of a save= list and a misspelled 'save'."},
    {1002, "syntax error, '%s' expected",
     "The compiler expected the named token at this point of an interrupt pragma. Common causes "
     "include a missing equals sign after 'save', and a section name without its double quotes or its "
     "closing parenthesis in save=section(\"NAME\")."},
    {1013, "error in pragma directive", nullptr},
    {1014, "attribute mismatch in resumption of section '%s'", nullptr},
    {1015, "missing include path for system header files", nullptr},
    {1016, "integer constant expected for #line directive",
     "A #line directive must give the line number as a decimal integer constant, optionally followed "
     "by a file name in double quotes."},
    {1017, "symbol name expected in 'interrupt' pragma",
     "The 'save=' clause expects a comma-delimited list of statically allocated in-scope symbol names "
     "which are to be saved and restored by the interrupt function being specified. Common causes "
     "include specifying a symbol which is not currently in scope, not including a header file which "
     "declares the symbol being referenced, and typographical errors in the symbol name."},
    {1018, "function name expected in 'interrupt' pragma",
     "An 'interrupt' or 'interruptlow' pragma must name the function that serves the interrupt "
     "directly after the pragma name. Common causes include a missing function name and a number or a "
     "string in its place. (A misspelled name is taken as another function, which the file then lacks: "
     "error 1211.)"},
    {1019, "'%s' is a compiler managed resource - it should not appear in a save= list",
     "The symbol named is not valid in a save= clause of an interrupt declaration. There are some "
     "locations which if saved/restored via a save= will produce aberrent code. These locations do not "
     "need additional context save and can be safely removed from the save= clause to correct the error."},
    {1050, "section address permitted only at definition", nullptr},
    {1051, "section pragma not allowed inside a function",
     "A section pragma changes where the following code or data are placed and may only appear "
     "outside of function bodies. Move the pragma in front of the function."},
    {1052, "section overlay attribute does not match definition", nullptr},
    {1053, "section share attribute does not match definition", nullptr},
    {1054, "section type does not match definition", nullptr},
    {1055, "syntax error at '%s': '#pragma %s' ends the declarations of its block; move the pragma below the "
           "declarations",
     "A pragma line inside a block is a statement, and the declarations of a block come before its "
     "first statement: a declaration after a '#pragma list' or '#pragma nolist' that stands before or "
     "among the block's declarations cannot be read. Move the pragma below the last declaration of the "
     "block. The error ends the compilation, as every syntax error does."},
    {1056, "syntax error at '%s': '#pragma %s' ends the declarations of its block and is not allowed inside a "
           "function; move the pragma in front of the function",
     "A pragma line inside a block is a statement, and the declarations of a block come before its "
     "first statement: a declaration after a section pragma ('#pragma code', 'udata', 'idata', "
     "'romdata') or an interrupt pragma that stands before or among the block's declarations cannot be "
     "read. Such a pragma may not stand inside a function at all (errors 1051 and 1208): move it in "
     "front of the function. The error ends the compilation, as every syntax error does."},
    {1060, "invalid character '%s'",
     "The character begins no token of the language: outside of character constants, string "
     "literals and comments only letters, digits, blanks and the punctuators of C may appear. Common "
     "causes include a stray '@', '`' or backslash, and text copied from a word processor."},
    {1061, "unterminated string literal",
     "A string literal ends with a double quote on the line where it begins. Write \\n for a "
     "new-line inside a literal, and join a long literal from several adjacent ones."},
    {1062, "unterminated character constant",
     "A character constant ends with a single quote on the line where it begins. Write \\' for a "
     "single quote inside one."},
    {1063, "empty character constant",
     "A character constant holds at least one character or escape sequence. Write '\\0' for the "
     "character of value zero."},
    {1064, "invalid constant '%s'",
     "The text begins as a number but is no integer or floating constant, for example 0x without "
     "digits, 1e without exponent digits, 1.5ff, 12ab or 0x1e+1 (one token, since an 'e' followed "
     "by a sign belongs to the number). Separate a number from what follows by a blank."},
    {1065, "invalid digit in octal constant '%s'",
     "An integer constant that begins with 0 is octal and takes the digits 0 to 7 only. Leave out "
     "the leading 0 for a decimal constant."},
    {1066, "invalid suffix on integer constant '%s'",
     "An integer constant may end with u or U (unsigned), l or L (long), or one of each."},
    {1067, "constant '%s' out of range",
     "An integer constant must fit in an unsigned long (32 bits): at most 4294967295, 0xFFFFFFFF "
     "or 037777777777."},
    {1068, "escape sequence '%s' out of range",
     "The value of an octal or hexadecimal escape sequence must fit in a character: 0 to 255 (\\377, "
     "\\xFF), or 0 to 65535 in a wide character constant or wide string literal. A hexadecimal escape "
     "takes every hexadecimal digit that follows it; end the literal and begin another to write a "
     "digit after one."},
    {1069, "escape sequence '\\x' without hexadecimal digits",
     "A \\x escape sequence must be followed by at least one hexadecimal digit."},
    {1070, "wide and narrow string literals joined",
     "Adjacent string literals are joined into one, but only when all of them are narrow or all "
     "are wide (L\"...\"). Write the narrow ones with an L too."},
    {1100, "syntax error", nullptr},
    {1101, "lvalue required",
     "The operator requires an object that can be assigned to, such as a variable, an array element or "
     "a dereferenced pointer. Common causes include assigning to the result of an expression or of a "
     "function call, and incrementing a constant. (A cast on the left of '=' is a syntax error.)"},
    {1102, "cannot assign to 'const' modified object",
     "An object declared with the 'const' qualifier cannot be modified after its initialization. "
     "Common causes include writing through a pointer to const data."},
    {1103, "unknown escape sequence '%s'",
     "The backslash sequence in a character constant or string literal is not one of the escape "
     "sequences the language defines. Use a double backslash for a literal backslash."},
    {1104, "division by zero in constant expression",
     "A constant expression divides by zero or takes a remainder by zero, so it has no value."},
    {1105, "symbol '%s' has not been defined",
     "The identifier is used without a declaration in scope. Common causes include a misspelled "
     "name, a missing header file and a declaration that appears only after the use."},
    {1106, "'%s' is not a function",
     "An interrupt pragma names an identifier that is declared as something other than a function, "
     "such as a variable. (A call of something that is not a function is error 1202.)"},
    {1107, "interrupt functions must not take parameters",
     "A function named in an interrupt pragma is entered by the hardware, which passes no arguments. "
     "Declare it with a 'void' parameter list."},
    {1108, "interrupt functions must not return a value",
     "A function named in an interrupt pragma returns to the interrupted code, which receives no "
     "value. Declare it with a 'void' return type."},
    {1109, "type mismatch in redeclaration of '%s'",
     "The identifier was declared before with a different type. All declarations of an object or a "
     "function must agree; check the header file that declares it. A declaration with an empty "
     "parameter list agrees with a prototype only when the prototype has no '...' and every "
     "parameter is as a call without a prototype passes it: of a type the default argument "
     "promotions leave unchanged (no char, short or float) and of the default storage class "
     "(automatic, or static with -Ol+)."},
    {1110, "'auto' symbol '%s' not in function scope",
     "Objects with automatic storage can only be declared inside a function. Use 'static' or no "
     "storage class for a declaration at file scope."},
    {1111, "undefined label '%s' in '%s'",
     "A 'goto' statement names a label that does not appear in the same function. Labels are local "
     "to the function that contains them."},
    {1112, "integer type expected in switch control expression",
     "The controlling expression of a 'switch' statement must have an integer type; floating point, "
     "pointer and aggregate values are not allowed."},
    {1113, "integer constant expected for case label value",
     "A 'case' label must be an integer constant expression whose value is known when compiling."},
    {1114, "case label outside switch statement detected",
     "A 'case' or 'default' label may only appear inside the body of a 'switch' statement."},
    {1115, "multiple default labels in switch statement",
     "A 'switch' statement may have at most one 'default' label."},
    {1116, "type mismatch in return statement",
     "The type of the value in a 'return' statement cannot be converted to the return type of the "
     "function."},
    {1117, "scalar type expected in 'if' statement",
     "The condition of an 'if' statement must have an arithmetic or pointer type (an array stands for "
     "the address of its first element); structures and unions cannot be tested."},
    {1118, "scalar type expected in 'while' statement",
     "The condition of a 'while' statement must have an arithmetic or pointer type."},
    {1119, "scalar type expected in 'do..while' statement",
     "The condition of a 'do..while' statement must have an arithmetic or pointer type."},
    {1120, "scalar type expected in 'for' statement",
     "The condition of a 'for' statement must have an arithmetic or pointer type."},
    {1121, "scalar type expected in '?:' expression",
     "The first operand of the conditional operator must have an arithmetic or pointer type."},
    {1122, "scalar operand expected for '!' operator",
     "The logical negation operator requires an operand of arithmetic or pointer type."},
    {1123, "scalar operands expected for '||' operator",
     "Both operands of the logical OR operator must have an arithmetic or pointer type."},
    {1124, "scalar operands expected for '&&' operator",
     "Both operands of the logical AND operator must have an arithmetic or pointer type."},
    {1125, "'break' must appear in a loop or switch statement",
     "A 'break' statement leaves the innermost loop or switch statement and is not allowed outside "
     "of one."},
    {1126, "'continue' must appear in a loop statement",
     "A 'continue' statement starts the next iteration of the innermost loop and is not allowed "
     "outside of one; a switch statement alone does not count."},
    {1127, "operand type mismatch in '?:' operator",
     "The second and third operands of the conditional operator must both be arithmetic, compatible "
     "structures or unions, void, or compatible pointers; a pointer may also meet a null pointer "
     "constant or a pointer to 'void'."},
    {1128, "compatible scalar operands required for comparison",
     "The operands of a relational or equality operator must both be arithmetic, or pointers to "
     "compatible types; a pointer may also be compared with a null pointer constant."},
    {1129, "[] operator requires a pointer and an integer as operands",
     "Subscripting needs one operand that is an array or a pointer and one of integer type."},
    {1130, "pointer operand required for '*' operator",
     "The indirection operator can only be applied to a pointer."},
    {1131, "type mismatch in assignment",
     "The value assigned cannot be converted to the type of the object assigned to. Common causes "
     "include assigning a structure of another type and assigning between pointers and integers "
     "without a cast."},
    {1132, "integer type expected for right hand operand of '-=' operator",
     "When the left operand of '-=' is a pointer, the right operand must have an integer type."},
    {1133, "type mismatch in '-=' operator",
     "The operands of '-=' must both be arithmetic, or a pointer and an integer."},
    {1134, "arithmetic operands required for multiplication operator",
     "Both operands of the multiplication operator must have an arithmetic type; pointers and "
     "aggregates cannot be multiplied."},
    {1134, "arithmetic operands required for division operator",
     "Both operands of the division operator must have an arithmetic type; pointers and aggregates "
     "cannot be divided."},
    {1135, "integer operands required for modulus operator",
     "Both operands of the remainder operator '%' must have an integer type."},
    {1136, "integer operands required for shift operator",
     "Both operands of a shift operator must have an integer type."},
    {1137, "integer types required for bitwise AND operator",
     "Both operands of the bitwise AND operator '&' must have an integer type."},
    {1138, "integer types required for bitwise OR operator",
     "Both operands of the bitwise OR operator '|' must have an integer type."},
    {1139, "integer types required for bitwise XOR operator",
     "Both operands of the bitwise exclusive OR operator '^' must have an integer type."},
    {1140, "integer type required for bitwise NOT operator",
     "The operand of the complement operator '~' must have an integer type."},
    {1141, "integer type expected for pointer addition",
     "Only an integer can be added to a pointer; two pointers cannot be added."},
    {1142, "type mismatch in '+' operator",
     "The operands of '+' must both be arithmetic, or a pointer and an integer."},
    {1143, "pointer difference requires pointers to compatible types",
     "Two pointers can only be subtracted when they point to objects of compatible types."},
    {1144, "integer type required for pointer subtraction",
     "Only an integer or a pointer to a compatible type can be subtracted from a pointer."},
    {1145, "arithmetic type expected for subtraction operator",
     "The operands of the subtraction operator must be arithmetic, unless the left one is a pointer."},
    {1146, "type mismatch in argument %d",
     "The argument cannot be converted to the type of the corresponding parameter in the prototype "
     "of the called function."},
    {1147, "scalar type expected for increment operator",
     "The operand of '++' must have an arithmetic or pointer type."},
    {1148, "scalar type expected for decrement operator",
     "The operand of '--' must have an arithmetic or pointer type."},
    {1149, "arithmetic type expected for unary plus",
     "The operand of unary '+' must have an arithmetic type."},
    {1150, "arithmetic type expected for unary minus",
     "The operand of unary '-' must have an arithmetic type."},
    {1151, "struct or union object designator expected",
     "The left operand of '.' must be a structure or union and that of '->' a pointer to one."},
    {1152, "scalar or void type expected for cast",
     "A cast converts an arithmetic or pointer value to an arithmetic type, a pointer type or 'void'. "
     "A structure or union can be neither the target of a cast nor converted by one, but to 'void'."},
    {1175, "static parameter detected in function pointer",
     "The parameters of a function reached through a pointer are passed on the software stack, so they "
     "cannot be static. With -Ol+, which makes parameters static by default, declare the parameters of "
     "a function pointer's type 'auto'."},
    {1160, "conflicting storage classes specified",
     "A declaration may name at most one storage class such as 'static', 'extern', 'auto', "
     "'register' or 'typedef'."},
    {1161, "conflicting base types specified",
     "The declaration combines type specifiers that do not form a valid type, such as 'char' with "
     "'float' or two structure specifiers."},
    {1162, "both 'signed' and 'unsigned' specified",
     "A type may be either 'signed' or 'unsigned', not both."},
    {1163, "function must be located in program memory",
     "Functions always live in program memory; a function cannot be declared 'ram'."},
    {1164, "parameter storage class must be 'auto'",
     "A parameter may be declared 'auto' or 'register' (the default) or 'static' (passed in an object "
     "of its own), not 'extern' or 'typedef'. Remove the storage class from the parameter."},
    {1165, "reference to incomplete tag '%s'",
     "The structure or union is used in a way that needs its size or members before its members "
     "have been declared. Common causes include a missing header file and a misspelled tag."},
    {1166, "invalid type specification",
     "The combination of type specifiers and qualifiers does not describe a valid type."},
    {1167, "redefinition of enum tag '%s'",
     "An enumeration tag may be defined with its list of enumerators only once in a scope."},
    {1168, "reference to undefined enumeration tag '%s'",
     "The enumeration tag is used before its list of enumerators has been declared."},
    {1169, "anonymous members allowed in unions only",
     "A structure or union member without a name is only accepted inside a union."},
    {1170, "non-integral type bitfield detected",
     "A bitfield must be declared with an integer type such as 'char', 'int' or 'unsigned'."},
    {1171, "bitfield width greater than 8 detected",
     "A bitfield may be at most 8 bits wide and never crosses a byte. Use several bitfields or a "
     "whole integer member for wider values."},
    {1172, "enumeration value of '%s' does not match previous",
     "An enumerator is declared again with a value other than the one it was given before."},
    {1173, "cannot locate a parameter in program memory, '%s'",
     "Parameters are passed in data memory; a parameter cannot be declared 'rom'."},
    {1174, "local '%s' in program memory not 'static'",
     "An automatic local lives on the software stack in data memory, so a local variable placed in "
     "program memory must be declared 'static'."},
    {1176, "bitfield '%s' of zero width detected",
     "Only an unnamed bitfield may have the width 0: it ends the byte that the bitfields before it "
     "have begun. A named bitfield must be 1 to 8 bits wide."},
    {1177, "negative bitfield width detected",
     "A bitfield is 1 to 8 bits wide (an unnamed one may be 0 bits wide); a width below zero has "
     "no meaning. The bitfield is taken as 1 bit wide."},
    {1178, "zero or negative array size detected",
     "An array has at least one element: the size in brackets must be a positive integer "
     "constant. Leave the brackets empty to declare an array whose size is given elsewhere."},
    {1179, "redeclaration of '%s' in the same scope",
     "A name without linkage (a local variable, a parameter, a typedef name) may be declared only "
     "once in a scope, and no other declaration of the name may share that scope with it. Rename "
     "one of the two or remove the second declaration."},
    {1180, "duplicate member '%s'",
     "Two members of one structure or union have the same name. Rename one of them."},
    {1181, "redefinition of struct or union tag '%s'",
     "A structure or union tag may be defined with its list of members only once in a scope."},
    {1182, "'%s' has incomplete type",
     "An object, a structure or union member, or a parameter of a function definition, must have a "
     "complete type: not 'void', not a local array or a member array whose size is not given (at file "
     "scope such an array has one element, in an 'extern' declaration it is defined elsewhere), not a "
     "structure whose members are not declared."},
    {1183, "invalid storage class for function '%s'",
     "A function declared inside a function may only be 'extern'; at file scope it may be "
     "'extern' or 'static'."},
    {1184, "initializer detected in block-scope 'extern' declaration of '%s'",
     "An 'extern' declaration inside a function refers to an object defined elsewhere; the "
     "definition at file scope takes the initializer."},
    {1185, "cannot take the size of %s",
     "The operand of 'sizeof' must have a complete object type: a function, 'void', a bitfield "
     "and an array declared without its size have no size of their own."},
    {1186, "cannot do arithmetic on a pointer to %s",
     "Adding to, subtracting from, incrementing, decrementing or subtracting pointers steps by the "
     "size of the object pointed to; 'void' and functions have none. Cast the pointer to a pointer "
     "to an object type first."},
    {1187, "enumeration value of '%s' exceeds maximum range",
     "The enumerator's value, given or one above the one before, does not fit the widest integer "
     "type, 'unsigned long'."},
    {1153, "cannot assign array type objects",
     "Arrays cannot be assigned as a whole. Copy the elements one by one or place the array inside "
     "a structure."},
    {1190, "operation not supported: %s",
     "The code generator has no instruction sequence for this operation on an operand of this kind "
     "and place. Compute the value in a variable in data memory first, then operate on that "
     "variable."},
    {1200, "cannot reference the address of a bitfield",
     "The address operator '&' cannot be applied to a bitfield member, since a bitfield need not "
     "start at a byte boundary."},
    {1222, "cannot reference the address of 'register' variable '%s'",
     "The address operator '&' cannot be applied to a variable declared 'register'. Leave out "
     "'register' where the variable's address is needed."},
    {1201, "cannot dereference a pointer to 'void' type",
     "A pointer to 'void' has no object type; cast it to a pointer to the type of the object before "
     "using '*', '->' or a subscript."},
    {1202, "call of non-function",
     "The expression that is called is neither a function nor a pointer to a function."},
    {1203, "too few arguments in function call",
     "The call passes fewer arguments than the prototype of the function declares parameters."},
    {1204, "too many arguments in function call",
     "The call passes more arguments than the prototype of the function declares parameters, and "
     "the function does not take a variable argument list."},
    {1223, "argument %d goes through '...', which has no static parameter object for it under -Ol+",
     "With -Ol+ the parameters of a function are static objects, and a call passes each argument by "
     "storing it into the called function's object for it. An argument through '...' has no "
     "parameter, so there is no object to store it into, and the function could not reach it "
     "either. Compile the files that call such a function, and the one that defines it, without "
     "-Ol+: there the arguments go on the software stack, where the function finds them."},
    {1226, "function '%s' takes '...' but its parameter '%s' is static: it cannot reach the arguments "
           "through '...'",
     "A function with a variable argument list finds the arguments through '...' on the software "
     "stack, right below its last named parameter. A static parameter (one declared 'static', or "
     "every parameter under -Ol+ that is not declared 'auto') lies in an object of its own instead, "
     "where no argument follows it, and a call from a file compiled without -Ol+ pushes the named "
     "arguments where the function does not look. Declare the named parameters 'auto', or compile "
     "the file without -Ol+."},
    {1227, "'%s' calls itself (%s) but keeps %s in static objects, which the inner call overwrites",
     "A static parameter or local (one that -Ol+ makes static, or a parameter declared 'static') is "
     "one object for every call of its function. When the function is called again while it runs, "
     "directly or through other functions of the file, the inner call overwrites the values that the "
     "calls under way still need. Declare the parameters and locals of such a function 'auto', or "
     "compile the file without -Ol+. The compiler sees the calls of this file only: a cycle through "
     "a function pointer or a function of another file stays yours to avoid."},
    {1228, "'%s' is a routine of the math library: its definition may hold inline assembly only",
     "The compiler calls the math library's routines on a contract: each changes only the registers "
     "its contract names and leaves the caller's temporaries ('.tmpdata') and all other data memory "
     "alone. Code compiled from C uses a frame, temporaries and registers as it needs, so a routine "
     "written in C overwrites values its callers still need. Write the routine in inline assembly "
     "(_asm ... _endasm), or in another language of your tools, and link it."},
    {1229, "varlocate places '%s' in %s, but this file places it in %s",
     "A varlocate pragma tells the optimizer where a variable lies, so that one bank select serves "
     "it with others. This file places the variable itself, in another section or at an address of "
     "another bank, and code that trusted the pragma would reach another bank's bytes. Correct the "
     "pragma, or leave it out for variables this file places."},
    {1230, "'%s' keeps %s in static objects, but interrupt routine '%s' calls it (%s) and may interrupt its "
           "call from '%s'",
     "A static parameter or local is one object for every call of its function. An interrupt "
     "routine that calls the function while the interrupted code is inside a call of it overwrites "
     "the values that call still needs. Declare the function's parameters and locals 'auto', compile "
     "the files without -Ol+, keep the function to one side (the routine's or the rest's), or save "
     "the objects in the routine's save= list: for a function of this file, name every section that "
     "holds its parameters and locals (the section in force where the function is defined; a "
     "section that holds other variables only does not lift the error); for a function of another "
     "file whose parameters the calls pass in its static objects (declared 'static', or any "
     "parameter under -Ol+), name the section of that file that holds them: the compiler cannot see "
     "it and takes any section of the list that this file does not define (error 1240 where the "
     "list names only sections of this file), and the linker checks that it holds them. The "
     "compiler sees the calls of this file only; the linker follows the calls across files and "
     "refuses a routine that shares such a function with code of another file unsaved. A call "
     "through a pointer stays yours to avoid."},
    {1240, "interrupt routine '%s' calls '%s' of another file (%s), which keeps %s in static objects "
           "there, but the routine's save= list names only sections of this file (%s), which hold none of them",
     "A function of another file whose parameters the calls pass in static objects (declared "
     "'static', or any parameter under -Ol+) keeps them in a section of that file. A routine that "
     "calls it while other code may be inside a call of it must save them, and a section of this "
     "file, which holds this file's variables, does not: the save list lifts error 1230 only with "
     "a section that this file does not define. Name the section of the other file that holds the "
     "objects (section(\".udata_scale.o\") for scale.o compiled without a udata pragma), which the "
     "linker then checks, or declare the function's parameters 'auto'."},
    {1231, "interrupt routine '%s' is called as a function: its RETFIE turns the interrupts on in the "
           "middle of the caller",
     "An interrupt routine is entered by an interrupt, which clears an enable bit in INTCON (and, at "
     "high priority, fills the fast-return registers); it ends with RETFIE, which sets the enable "
     "bit again and, at high priority, restores W, STATUS and BSR from the fast-return registers. "
     "Called from C, or by CALL or RCALL in inline assembly, it turns interrupts on inside code "
     "that ran with them off and may give the caller stale registers. Put the work in an ordinary "
     "function that the routine and the caller both call."},
    {1232, "interrupt routine '%s' needs %lu bytes of the software stack on entry (%lu for its save= "
           "list), more than the 256 of a stack in one bank",
     "Without -ls the software stack lies in one bank of 256 bytes. At every entry an interrupt "
     "routine leaves the byte at the stack pointer alone, pushes the interrupted code's context (W, "
     "STATUS and BSR at low priority, FSR2H, what its body needs: FSR0, PRODL and PRODH, the table "
     "pointer and TABLAT, PCLATH and PCLATU, the math registers, the whole '.tmpdata' when it calls "
     "a function), every object and section of its save= list, the frame pointer and its locals, "
     "and writes the free byte above them. The count takes this file's part of each section (other "
     "files may add to it). More than a bank holds runs the stack into the next bank even when the "
     "interrupt comes with the stack empty. Save less (a section of only what the routine and the "
     "rest share), or compile every file with -ls and give the stack several banks in the linker "
     "command file."},
    {1233, "high-priority interrupt routine '%s' is reached from the low-priority vector at 0x18: its "
           "RETFIE 1 restores W, STATUS and BSR that no low-priority interrupt saved",
     "A '#pragma interrupt' routine leaves W, STATUS and BSR to the fast-return registers, which "
     "only a high-priority interrupt fills, and returns with RETFIE 1, which restores them. Reached "
     "from the low-priority vector, it gives the interrupted code the registers of the last "
     "high-priority interrupt. Declare the routine with '#pragma interruptlow', or put the goto at "
     "the high-priority vector 0x08."},
    {1234, "the code at interrupt vector 0x%02lX goes to '%s', which is no interrupt routine: it "
           "returns with RETURN and leaves the interrupts off",
     "An interrupt clears an enable bit in INTCON and continues at the vector. An ordinary function "
     "saves none of the interrupted code's registers and returns with RETURN, which leaves that bit "
     "clear: no interrupt is taken afterwards. Name the function in '#pragma interrupt' (vector "
     "0x08) or '#pragma interruptlow' (vector 0x18)."},
    {1235, "interrupt function '%s' is named again by a pragma that differs from the one at line %ld, "
           "which it keeps",
     "A function named in several interrupt pragmas keeps the first one's priority, section and "
     "save= list; a later pragma that says otherwise would be ignored, so the priority it gives "
     "would not hold and the objects it lists would not be saved. Name each routine in one pragma, "
     "or repeat it as it stands."},
    {1236, "interrupt routine '%s' is reached by a jump from code that is no interrupt vector's: its RETFIE "
           "returns to that code's caller with the interrupts on",
     "An interrupt routine is entered by an interrupt, through the goto at its vector (0x08 or 0x18), "
     "and ends with RETFIE, which returns to the address the interrupt left on the return stack and "
     "sets the enable bit again (at high priority it also restores W, STATUS and BSR from the "
     "fast-return registers, which only an interrupt fills). Reached by GOTO, BRA or a conditional "
     "branch in inline assembly from other code, it returns to whatever called that code, skipping "
     "the rest of it, and turns the interrupts on there. Put the work in an ordinary function that the "
     "routine and the other code both call."},
    {1237, "the address of interrupt routine '%s' is taken: a call through it runs the routine as a function",
     "An interrupt routine is entered by an interrupt only, through the goto at its vector. Its "
     "address in a pointer, in a table of pointers or in an instruction (movlw tick in _asm) serves "
     "only to call the routine or jump to it from other code, where its RETFIE turns the interrupts "
     "on in the middle of the caller and, at high priority, restores W, STATUS and BSR from the "
     "fast-return registers, which no interrupt filled. Point at an ordinary function instead, which "
     "the routine may call too."},
    {1238, "the code at interrupt vector 0x%02lX calls '%s', a function of this file: a vector must jump "
           "to an interrupt routine",
     "An ordinary function saves nothing of the interrupted code: it changes W, STATUS, BSR, FSR0, "
     "PRODL and PRODH, the table pointer, '.tmpdata' and the math registers as it needs, and returns "
     "with RETURN to the vector, which leaves the interrupts off unless its own code ends with "
     "RETFIE. Put a goto to a '#pragma interrupt' routine (vector 0x08) or '#pragma interruptlow' "
     "routine (vector 0x18) at the vector, and call the function from the routine, which saves the "
     "context it needs."},
    {1239, "the code at interrupt vector 0x%02lX %s",
     "An interrupt continues at its vector with the interrupted code's registers as they were; the "
     "vector's code must go to an interrupt routine (a goto or bra, after skip instructions and "
     "conditional branches that test flags, if it dispatches), and the routine saves and restores "
     "that context. A function compiled from C at the vector may run code of its own first (a "
     "frame for its locals, its statements), which moves the software stack and changes W, STATUS, "
     "BSR, FSR0, FSR2 or temporaries before the routine saves them: the interrupted code gets them "
     "back changed. A RETURN there returns without setting the enable bit again: no interrupt is "
     "taken afterwards. Write the vector's function as '_asm goto routine _endasm' alone, or end "
     "its code with RETFIE if it is to ignore the interrupt."},
    {1207, "tag '%s' is incomplete",
     "The structure or union has been declared but its members have not, so its members cannot be "
     "accessed and its size is unknown."},
    {1205, "unknown member '%s' in '%s'",
     "The named structure or union has no member of that name. Common causes include a misspelled "
     "member name and using the wrong structure."},
    {1206, "unknown member '%s'",
     "The structure or union has no member of that name. Common causes include a misspelled member "
     "name."},
    {1208, "\"#pragma interrupt\" detected inside function body",
     "Interrupt pragmas must appear outside of function bodies, before the definition of the "
     "interrupt function."},
    {1209, "unknown function '%s' in #pragma interrupt",
     "An interrupt pragma may name a function that is not declared yet: the name is taken as a 'void' "
     "function without parameters, which the same source file must define (else error 1211). The "
     "compiler does not report this error."},
    {1210, "unknown symbol '%s' in interrupt save list",
     "A name in the save list of an interrupt pragma is neither a declared variable nor a section. "
     "Common causes include a misspelled name and a missing declaration."},
    {1224, "'%s' in interrupt save list is %s: save= takes objects and sections of data memory",
     "An interrupt routine saves the listed objects by copying their bytes of data memory onto the "
     "software stack and back. A function, an object in program memory ('rom') and an object whose "
     "size the source file never gives (an array of unknown length, an incomplete structure) have "
     "no such bytes. Remove the name from the list, or complete the object's declaration."},
    {1225, "section '%s' in interrupt save list is a %s section: save= takes objects and sections of "
           "data memory",
     "A section named in save=section(\"NAME\") is copied byte by byte from data memory; a code or "
     "romdata section lies in program memory. Name a udata or idata section. The linker refuses "
     "a program-memory section that another file defines in the same way."},
    {1211, "missing definition for interrupt function '%s'",
     "A function named in an interrupt pragma must be defined in the same source file."},
    {1212, "static function '%s' referenced but not defined",
     "A function declared 'static' is used but its body does not appear in this source file, so no "
     "other file can provide it."},
    {1219, "integer constant expected",
     "An integer constant expression is required here, for example as an array size, a bitfield "
     "width or an enumeration value."},
    {1220, "initializer detected in typedef declaration of '%s'",
     "A typedef declares a name for a type, not an object, so it cannot have an initializer."},
    {1300, "stack frame too large",
     "The function's automatic local variables, with the temporaries the code generator keeps in its "
     "frame, take more than 120 bytes, more than a frame can hold (its offsets are single bytes). "
     "Declare the large locals 'static' or move them to file scope (the function is then not "
     "reentrant), or compile with -Ol+, which makes every local static. The large stack (-ls) lets the "
     "stack span banks but does not raise this limit."},
    {1301, "parameter frame too large",
     "The parameters of the function take more than 120 bytes of the software stack, or the function "
     "returns a value of more than 120 bytes (a returned value wider than 2 bytes lies in the parameter "
     "bytes), or a call of a function without a prototype passes more than 255 bytes of arguments. Pass "
     "and return large objects through pointers, or declare the parameter 'static' (passed in an object "
     "of its own; -Ol+ makes every parameter so). The large stack (-ls) does not raise this limit."},
    {1302, "old style function declarations not supported",
     "Function definitions with a separate list of parameter declarations are not accepted. Use a "
     "prototype-style parameter list."},
    {1213, "initializer list expected",
     "An array, structure or union object must be initialized with a list in braces (or, for a "
     "character array, a string literal)."},
    {1218, "extraneous intializer values",
     "The initializer list holds more values than the object has elements or members."},
    {1214, "constant expression expected in initializer",
     "The initializer of a static object must be a constant expression or the address of a static "
     "object plus or minus an integer constant."},
    {1215, "initialization of bitfield members is not currently supported",
     "Structures that contain bitfields can be initialized: each bitfield takes its value cut to its "
     "width (warning 2070 when bits are lost). The compiler does not report this error."},
    {1216, "string initializer used for non-character array object",
     "A string literal can only initialize an array of characters."},
    {1217, "initializer string too long",
     "The string literal has more characters than the array it initializes can hold."},
    {1221, "empty initializer list detected",
     "An initializer list in braces must contain at least one value."},
    {1250, "'%s' operand %s must be a literal",
     "The named operand of the in-line assembly instruction accepts only a literal value, not a "
     "symbol."},
    {1251, "'%s' operand count mismatch",
     "The number of operands found for the specified opcode does not match the number of operands "
     "expected. Unlike TQASM, the Pelmar Cxx in-line assembler expects all operands to be explicitly "
     "specified. There are no default values for operands such as the access bit or destination bit."},
    {1252, "invalid opcode '%s' detected for processor '%s'",
     "The in-line assembly mnemonic is not an instruction of the selected processor. A misspelled "
     "mnemonic, or an instruction of another processor family, is reported earlier, as a syntax error "
     "at that word."},
    {1253, "constant operand expected",
     "Operands to in-line assembly opcodes must resolve to a constant expression, where a constant "
     "expression is defined as a literal constant or a statically allocated symbol reference "
     "optionally plus or minus an integer constant. Common causes include the use of a dynamically "
     "allocated symbol ('auto' local variables and parameters) as the operand to an in-line assembly "
     "opcode."},
    {1254, "'%s' operand %s: %ld is out of range %ld to %ld",
     "The literal does not fit the operand's field of the in-line assembly instruction: a field of n "
     "bits takes -2^(n-1) to 2^n - 1, a one-bit field 0 or 1, the address of LFSR and MOVFF 12 bits "
     "and the byte address of CALL and GOTO 21 bits."},
    {1255, "automatic object '%s' cannot be named in inline assembly",
     "Inline assembly names objects by their fixed address: objects at file scope and static ones, "
     "local or not (with -Ol+ every local and parameter is static). A local variable or a parameter "
     "of the function lives in its frame on the software stack, at an address known only while the "
     "function runs, so no instruction can name it: the name would be taken as an address in the "
     "access bank. Copy the value into a static object before the assembly (and back after it), or "
     "declare the local 'static'."},
    {1099, "%s", "source code '#error' directive message"},
    {1303, "'near' symbol '%s' in non-access section '%s'",
     "A symbol declared 'near' must be placed in the access bank, but the section that holds it is "
     "not an access section."},
    {1304, "expression too complex: its temporary values need more than 4095 bytes",
     "The code generator keeps the intermediate values of a statement in a block of temporary data "
     "of at most 4095 bytes, freed when the statement ends. Split the expression into several "
     "statements. The compilation ends here."},
    {1305, "object too large to be initialized",
     "The object's initializer describes more than 16 megabytes of data, more than any memory of "
     "the processors holds. Common causes include a mistyped array size."},
    {1306, "%s of %s bytes too large: a type takes at most %s bytes",
     "An array, structure or union takes more bytes than any address of the processors reaches: "
     "a 24-bit address reaches 16 megabytes, and sizeof's widest type, unsigned short long, holds "
     "no larger size. An array of such a size gets one element. Common causes include a mistyped "
     "array size, or dimensions whose product is larger than meant."},
    {1307, "%s of %s bytes too large: the %s memory of the largest device holds %s bytes",
     "The object does not fit the program memory (a 'rom' object, a string literal) or the data "
     "memory of any processor the compiler knows, so no link could place it; it is refused before "
     "its initial values are built. Common causes include a mistyped array size, or data meant "
     "for program memory declared without 'rom'."},
    {1310, "section '%s' has %s %s; an object file holds at most %s",
     "The code or data placed in the named section need more entries of the kind named than the "
     "object file format can record for one section. Split the code among more sections with "
     "'#pragma code' (or the data with '#pragma udata' and '#pragma idata'), or among more source "
     "files."},
    {1311, "%s sections; an object file holds at most %s",
     "The source file places its code and data in more sections than the object file format can "
     "record. Use fewer section pragmas, or split the source file."},
    {1312, "line number %s past the largest an object file holds, %s",
     "The object file records the source line of the code it holds in 16 bits. Split the "
     "source file, or move the code to an earlier line (a #line directive sets the number too)."},
    {1313, "%s nested too deeply: more than %u levels",
     "The construct named nests deeper than the compiler follows. Blocks, statements, expressions "
     "and initializer braces may nest 65535 levels deep: each statement, operator, cast, call, "
     "conditional and braced list is a level; parentheses alone are none, and a chain such as "
     "a + b + c is one level. Declarations may nest 256 "
     "levels deep: the pointer, array and function declarators of one type (those of the typedef "
     "names it uses included), structures and unions inside structures and unions, parameter "
     "declarations inside function declarators. Split the construct: move inner parts into "
     "statements, variables, functions or types of their own. The compilation ends here."},
    {1314, "offset %ld from external symbol '%s' out of reach of a relocation",
     "An object file records an address as a symbol plus an offset of -32768 to 32767. For an "
     "object that the file defines in program memory the compiler places a label nearer the "
     "address; for an object defined in another file it cannot, and code adds what the offset's "
     "16 bits do not hold. Such an address is refused where no code can: the upper byte of a "
     "24-bit address in an initializer (a far pointer, the default with -ml) or in inline "
     "assembly. Define the object in the file that uses it, or set the pointer in a function."},
    {1500, "unable to open file '%s'",
     "The file could not be opened. Check that it exists, that its name is spelled correctly and "
     "that you have permission to read or write it. An output (the object, the error file, the "
     "preprocessed file) must name a file in a folder that exists: not an empty name, not a folder. "
     "Outputs are checked before the preprocessor runs, and nothing is left behind."},
    {1501, "unable to locate file '%s'",
     "The file was not found in the current directory or in any directory of the search path. The "
     "compiler does not report this error: a missing source or include file is reported by the "
     "preprocessor, and the compilation ends with \"error N spawning\" and exit status 255."},
    {1502, "unknown option '%s'",
     "The option begins as one the compiler knows but has text after it that the compiler does not "
     "take, such as -kx for -k. Run the compiler without arguments to list its options. (An option it "
     "does not know at all is ignored with the message \"Unrecognized option\".)"},
    {1503, "multi-bank stack supported only on Dalvo core",
     "The software stack can cross bank boundaries only on the Dalvo processors."},
    {1504, "object file not written: %s",
     "The object file could not be written completely, for example because the disk is full; "
     "the message names the part that failed. What was written has been removed."},
    {1900, "%s processor core not supported",
     "The selected processor belongs to a core family for which the compiler cannot generate code."},
    {2001, "non-near symbol '%s' declared in access section '%s'",
     "A symbol in an access section can be reached with the short access-bank forms; declare it "
     "'near' so that the code uses them."},
    {2002, "unknown pragma '%s'",
     "The compiler has encountered a pragma directive which is not recognized. As per ANSI/ISO "
     "requirements, the pragma is ignored. Common causes include misspelled pragma names."},
    {2051, "storage class mismatch in redeclaration of '%s'", nullptr},
    {2060, "shift expression has no effect",
     "The shift count is zero, so the shift leaves its operand unchanged."},
    {2061, "shift expression always zero",
     "The shift count is at least the width of the operand, so every bit is shifted out and the result "
     "is zero. It is reported for 8-bit operands: without -Oi+ an expression of char operands is "
     "computed in 8 bits, so c << 8 of a char c is 0 where (int)c << 8 keeps its bits."},
    {2052, "unexpected return value",
     "A function declared to return 'void' returns a value; the value is discarded."},
    {2053, "return value expected",
     "A function declared to return a value has a 'return' statement without one, so the caller "
     "receives no defined value. The end of a function's body, reached without a 'return', is not "
     "reported."},
    {2054, "suspicious pointer conversion",
     "An argument or a returned value converts a pointer to a pointer of an unrelated type, or between "
     "a pointer and an integer, without an explicit cast. In an assignment or an initializer the same "
     "conversion is error 1131."},
    {2055, "expression is always false",
     "The condition of an 'if' statement that has an 'else' part is a constant whose value is zero, so "
     "only the 'else' part runs. Common causes include a macro that expands to 0. (Constant conditions "
     "elsewhere are not reported.)"},
    {2056, "expression is always true",
     "The condition of an 'if' statement that has an 'else' part is a constant other than zero, so the "
     "'else' part never runs. (Constant conditions elsewhere are not reported.)"},
    {2057, "possibly incorrect test of assignment",
     "A condition consists of an assignment. Common causes include writing '=' where the equality "
     "operator '==' was meant."},
    {2058, "call of function without prototype",
     "The called function has no prototype in scope, so its arguments cannot be checked or "
     "converted. Include the header file that declares it."},
    {2059, "unary minus of unsigned value",
     "Negating an unsigned value gives an unsigned result, which is usually not what is meant."},
    {2062, "'->' operator expected, not '.'",
     "The left operand of '.' is a pointer to a structure or union; the member is accessed as with "
     "'->'."},
    {2063, "'.' operator expected, not '->'",
     "The left operand of '->' is a structure or union, not a pointer to one; the member is accessed "
     "as with '.'."},
    {2064, "static function '%s' not defined",
     "A function declared 'static' has no definition in this source file."},
    {2065, "static function '%s' never referenced",
     "A function declared 'static' is defined but never used in this source file, so its code is "
     "not needed."},
    {2066, "type qualifier mismatch in assignment",
     "The assignment drops a 'const' or 'volatile' qualifier of the pointed-to type, or puts a pointer "
     "to one memory in a pointer to the other: a string literal or a 'rom' object lies in program "
     "memory, and through a pointer to data memory ('char *') its address reads data memory."},
    {2067, "type qualifier mismatch in argument %d",
     "Passing the argument drops a 'const' or 'volatile' qualifier of the pointed-to type, or passes a "
     "pointer to one memory for a pointer to the other: a string literal or a 'rom' object lies in "
     "program memory, and through a pointer to data memory ('char *') its address reads data memory."},
    {2068, "obsolete use of implicit 'int' detected.",
     "The declaration has no type specifier, so 'int' is assumed. Name the type explicitly."},
    {2069, "enumeration value exceeds maximum range",
     "An enumeration value has been declared which is not expressible in a 'signed long' format and "
     "the enumeration tag has negative enumeration values. An 'unsigned long' representation will be "
     "used for the enumeration, but relative comparisons of those enumeration constants which have "
     "negative representations may not behave as expected."},
    {2070, "constant value %d is too wide for bitfield and will be truncated",
     "The given value cannot fit into the bitfield.  Truncation by ANDing with the size of the "
     "bitfield was performed"},
    {2071, "possible division by zero in a constant expression", nullptr},
    {2080, "floating constant '%s' out of range, taken as infinity",
     "The floating constant is larger than the largest float, 3.4028235e38 (double is a float "
     "here); it stands for the infinity of its sign."},
    {2095, "constant expression result out of range for its type",
     "An operation on constants gives a value its type cannot hold, and the value kept is cut to "
     "the type's width. With -Oi+ constants have C's types (int is 16 bits) and only a signed "
     "result can overflow; without it a constant takes the smallest type that holds its value and "
     "there are no integer promotions, so a sum of two small constants may overflow a char, and an "
     "unsigned result that wraps round is reported too. Write a wider constant (300L) or a cast."},
    {2096, "declaration declares nothing",
     "A structure or union without a tag and without a declarator can never be named: the "
     "declaration has no effect. Give the structure a tag or declare an object of it."},
    {2097, "low-priority interrupt routine '%s' is reached from the high-priority vector at 0x08",
     "A '#pragma interruptlow' routine saves W, STATUS and BSR on the software stack itself and "
     "returns with RETFIE 0, so it runs right from the high-priority vector too, only slower than a "
     "'#pragma interrupt' routine, which leaves them to the fast-return registers. Declare it with "
     "'#pragma interrupt', or put the goto at the low-priority vector 0x18."},
    {2098, "constant argument %d passes through '...' as one byte, not as an 'int'",
     "Without -Oi+ an argument through '...' keeps its own type, and a constant takes the smallest "
     "type that holds its value: 100 passes as one byte. A function that reads an 'int' there reads "
     "that byte and the next argument's, and every later argument from the wrong place. Cast the "
     "constant to the type the function reads, '(int)100' (a cast to a char type passes one byte "
     "on purpose, without this warning), or compile with -Oi+, which promotes the arguments as C "
     "does."},
    {2100, "the code at interrupt vector 0x%02lX calls %s: a vector should jump to an interrupt routine",
     "A call at a vector runs code that this file does not define, so the compiler cannot see what it "
     "saves: code compiled from C saves nothing of the interrupted code (W, STATUS, BSR, FSR0, PROD, "
     "the table pointer, '.tmpdata', the math registers), and an interrupt routine of another file "
     "called so returns with RETFIE in the middle of the vector's code (the linker refuses that "
     "call). Only code written in assembly that saves and restores all it changes, returns with "
     "RETURN, and a RETFIE after the call at the vector, make this right. Put a goto to an interrupt "
     "routine at the vector."},
    {2099, "local '%s' is static under -Ol+: its initialiser sets it once, at start-up, not at each call",
     "With -Ol+ a local declared without a storage class is a static object, one for every call of its "
     "function, and its initialiser is the object's initial value: it is set once, when the program "
     "starts, not each time the function is entered as C sets an automatic local. A second call finds "
     "the value the first one left, and a local of a loop's body keeps its value from one pass to the "
     "next. Declare the local 'auto' to have it set at each entry (it then lives on the software "
     "stack), or set it in a statement of its own; declare it 'static' where the value is to be kept "
     "from call to call (no warning then). A 'const' or 'rom' local holds its value either way, and "
     "so do the locals of main, which the start-up code enters once (no warning for those)."},
    {3000, "test of floating point for equality detected",
     "Floating-point values are rarely exactly equal after a calculation; compare their difference "
     "with a small tolerance instead. The compiler does not report this message."},
    {3001, "optimization skipped for '%s' due to inline assembly",
     "Functions which contain inline assembly are not run through the optimizer since inline assembly "
     "may contain constructs which would result in the optimizer performing incorrectly."},
    {3002, "comparison of a signed integer to an unsigned integer detected",
     "When a signed and an unsigned integer are compared, the signed one is converted to unsigned, "
     "so a negative value compares as a large positive one."},
};

// The row count is the table's bytes divided by one row's bytes, so it follows by itself when rows
// are added or removed: with rows of 24 bytes, a table of 72 bytes gives 3. It has to be computed
// here, where the array's length is known, since the header declares the array without a bound and
// sizeof cannot be applied to it there. No end-marking row closes the table, so a scan must stop
// at this count, with valid indexes from 0 to the count minus 1. Both rows of 1134 are counted, so
// this is the number of rows, not of distinct diagnostic numbers.
const uint32_t sMessageTableSize = sizeof sMessageTable / sizeof sMessageTable[0];
