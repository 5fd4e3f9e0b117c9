// Values of constants in "#if" and "#line", the defined operator and the
// evaluator of conditional expressions.
//
// In #if a preprocessing number must be an integer or floating constant
// ("invalid constant '%s'"), signed, unsigned or floating. Escape sequences,
// here and in #line's file name, are read by the routine the compiler shares
// (LanguageToolShared/ltescape.h): C's escapes only, an octal one of at most
// three digits.
#ifndef TQCPP_EXPR_H
#define TQCPP_EXPR_H

#include <cstdint>
#include <string>

enum expr_type : uint8_t { SINT = 0, UINT = 1, REAL = 2 };

struct ExprValue {
    uint8_t type = SINT;
    int32_t i = 0;   // SINT
    uint32_t u = 0;  // UINT
    double r = 0.0;  // REAL
};

ExprValue make_sint(int32_t v);
ExprValue make_uint(uint32_t v);
ExprValue make_real(double v);
bool value_is_zero(const ExprValue &v);

// The value the scanner set with its last TOK_CONSTANT.
ExprValue &token_value();

// Constant conversion, run by the scanner's constant rules on the token text:
// a preprocessing number is checked to be an integer or floating constant
// ("invalid constant" when it is neither) and converted.
void convert_number_constant(const char *text, size_t length);
void convert_char_constant(const char *text, size_t length);
void convert_integer_constant(const char *text, size_t length, bool decimal);
void convert_float_constant(const char *text, size_t length);

// The defined operator, run by the scanner when it meets "defined" in an
// expression; sets the token value.
void defined_operator();

// The shared one-token lookahead of the evaluator and the directive handlers.
void advance_token();
bool token_is(int code);
int current_token();
void reset_lookahead();

// Reads the first token and evaluates one expression at the comma level; the
// current token is then the first token after it.
ExprValue eval_expression(bool evaluate);

#endif
