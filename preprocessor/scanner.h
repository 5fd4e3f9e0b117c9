// Interface of the scanner: token codes, start conditions, the input-source
// stack and the calls the directive and macro handlers make back into it.
#ifndef TQCPP_SCANNER_H
#define TQCPP_SCANNER_H

#include "hidden.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct Macro;
struct inserted_arg;

// Token codes of yylex besides the single characters 1..255 and 0 (the end).
enum {
    TOK_IDENT = 256,
    TOK_ELLIPSIS = 257,
    TOK_CONSTANT = 258,
    TOK_SHL = 259,
    TOK_SHR = 260,
    TOK_LE = 261,
    TOK_GE = 262,
    TOK_EQ = 263,
    TOK_NE = 264,
    TOK_ANDAND = 265,
    TOK_OROR = 266,
    TOK_STRING = 267,
    TOK_PASTE = 268,
    TOK_OTHER = 269,
};

// Start conditions (the scanner's states).
enum scan_state {
    ST_NORMAL = 0,
    ST_DEFINE = 1,
    ST_DEFINE_BODY = 2,
    ST_IF_EXPR = 3,
    ST_SKIP_BRANCH = 4,
    ST_SKIP_TO_ENDIF = 5,
    ST_DEFINED_ARG = 6,
    ST_LINE_ARGS = 7,
    ST_ERROR_TEXT = 8,
    ST_MACRO_ARGS = 9,
    ST_INCLUDE_NAME = 10,
    ST_CALL_PAREN = 11,
    ST_DISCARD = 12, // the rest of a directive's line, dropped
};

// Marker bytes of macro expansion texts: the separator around an inserted
// argument, the mark of a name that must not be expanded again, and the
// line tag (MARK_LINE, decimal digits, MARK_LINE) before a macro's name that
// an argument brought from another line of its file than the call's name:
// __LINE__ in what that name expands to stands for that line.
const char MARK_SEPARATOR = '\xFD';
const char MARK_NO_EXPAND = '\xFE';
const char MARK_LINE = '\xFC';

int yylex();
// The line the token next_token returned last begins on, when it was read
// from a file; 0 when it comes from an expansion text.
long token_line_in_file();
// The result of yylex, except that once it returned 0 every later call
// returns 0 without scanning.
int next_token();
// Text of the token next_token returned last.
const std::string &token_text();
// The character the given number of places after the last token, in the
// current source, bypassing the rules; -1 beyond the end of the source.
int scanner_peek(size_t ahead);
// Consumes that many characters after the last token.
void scanner_skip(size_t count);

// Drops the rest of a directive's line (after an error, or where only its
// name counts); last is the token read last, which may have ended the line.
void discard_rest(int last);

void push_start_condition(int state);
void pop_start_condition();
int current_start_condition();
// Switches from the state define to define_body.
void end_define_state();

// Makes an opened file the current source (line markers included).
void push_file_source(FILE *stream, const std::string &name);

// Where an identifier was read: the names hidden there.
struct name_place {
    hidden_names hidden;
    // The line of the name, or, in an expansion text, of the name in a file
    // whose expansion it comes from (what __LINE__ stands for there).
    long line = 0;
    // Read from an expansion text; then whether the outermost macro of that
    // expansion (whose name stood in a file) is object-like: __LINE__ in it
    // is the line of that name, even where an argument brought it from
    // another line.
    bool in_expansion = false;
    bool outer_object_like = false;
    // When it comes from the argument text of an expansion: that expansion
    // (0 when not) and where the argument ends in its text.
    uint64_t arg_source = 0;
    size_t arg_end = 0;
};
// The place of an identifier the current rule has just matched; text points
// at its first character in the scanner's buffer.
name_place identifier_place(const char *text);
// The call being read (g_call_paren) has reached the character read last.
void call_reaches_last_char();
// The names hidden at the character read last.
hidden_names last_char_hidden();

// A piece of an argument's text: where it begins in the argument and the
// names hidden where it was read.
struct text_piece {
    size_t begin;
    hidden_names hidden;
};
using piece_list = std::vector<text_piece>;

// Where the parentheses of a text that read_plain_call read match (see
// there), and a text cut from such a text: the map and where the text
// begins in it (no map: none known).
struct paren_map;
struct text_map {
    std::shared_ptr<const paren_map> map;
    size_t base = 0;
};

// The arguments of a call: their texts, and the pieces of all of them in
// order; those of argument i begin at pieces[first[i]]. Arguments read at
// once (read_plain_call) also keep where their parentheses match.
struct macro_arguments {
    std::vector<std::string> texts;
    piece_list pieces;
    std::vector<size_t> first;
    std::vector<text_map> maps; // empty, or one per argument
};

// The names hidden where the token next_token returned last begins (kept
// only in the state macro_args), and a count that grows whenever they may
// have changed.
const hidden_names &token_hidden();
extern uint64_t g_token_hidden_changes;

// Makes the expansion text of a macro the current source; call_hidden are
// the names hidden at the call. The body text hides those and the macro's
// name; an argument's text hides those and the names hidden where it was
// read (mostly nothing more).
void push_macro_source(const Macro &macro, const macro_arguments *args, const std::vector<std::string> *expanded,
                       const hidden_names &call_hidden, long line, bool outer_object_like);
// An argument of a call macro-replaced on its own, as if it were the rest of
// the input: the names hidden at the call (and where its pieces were read)
// are not expanded; line is the call's line. Names left that must not be
// expanded again carry the mark, names from another line a line tag.
std::string expand_argument(const macro_arguments &args, uint32_t param, const hidden_names &call_hidden, long line,
                            bool outer_object_like);
// Arguments being macro-replaced now, one inside the other; whether the one
// being read has ended (next_token then returns 0).
int argument_depth();
bool argument_ended();
// Each argument macro-replaced inside another's takes a few kilobytes of the
// call stack; deeper ones are inserted as collected (expand_macro_call).
const int MAX_ARGUMENT_DEPTH = 64;
// Parentheses nested in the arguments of one call, calls included: past
// this the call is dropped with a diagnostic. Each call nested in another's
// argument reads the rest of that argument again where it cannot read it
// from a map (read_plain_call), so the nesting also bounds the time a call
// takes.
const int MAX_ARGUMENT_NESTING = 4096;
// Reads the arguments of a call at once, from the character after the '('
// read last to the parenthesis that closes it, when that text lies in the
// current expansion text where the same names are hidden throughout, nests
// parentheses at most max_nesting deep and holds nothing that is read as
// other text than its own (a line break, a comment, a NUL byte, a mark that
// marks no name, a token too large): each token's text is then the text
// itself. take gets the text, the places of the commas in it outside
// parentheses and literals, the names hidden there and where its parentheses
// match; when it accepts them, the call is consumed as if read token by
// token. Returns false, with nothing read, when the text is not such or take
// declines it.
//
// A text cut from one read so, inserted as it is into an expansion text
// (push_macro_source, with its map), is not scanned again for the calls in
// it: each level of calls nested in arguments reads the next one's
// arguments from its map, where scanning them took time quadratic in the
// depth.
using plain_call_reader = std::function<bool(const char *text, size_t length, const std::vector<size_t> &commas,
                                             const hidden_names &hidden, const text_map &where)>;
bool read_plain_call(int max_nesting, const plain_call_reader &take);
// Makes the text of a call that is not made, all that follows its name, the
// current source: the given names are hidden in it, and in the arguments
// (where inserted says) also the names hidden where they were read.
void push_call_text(const std::string &text, const macro_arguments &args, const std::vector<inserted_arg> &inserted,
                    const hidden_names &hidden);
// Number of included files open.
int include_depth();

// Consumes a block comment after its "/*", up to the end of the current
// source at most ("unterminated comment").
void skip_comment();

// Line accounting behind current_line (ppstate.h).
long scanner_current_line();
void scanner_set_current_line(long line);

// Sets up the scanner on the main input (a stream already opened, closed at
// the end when owned); runs it to the end of the input; releases everything
// it holds.
void scanner_start(FILE *main_input, bool owned);
void scanner_run();
void scanner_finish();

#endif
