// The C text of a generated program (see printer.h). Every operand that is
// not a name, a call or a plain constant is put in parentheses, so the text
// never depends on C's precedence rules.
#include "printer.h"

#include <cstdio>

namespace randcheck {

namespace {

// The globals go into sections of at most this many bytes: a section must
// fit one bank of data memory.
constexpr int kSectionBytes = 160;

// Two kinds of method work together here. Those that build expressions, places, targets and
// declarations return strings, while line(), stmt() and definition() append whole lines to cOut.
// program() and otherFile() start cOut afresh and return it. The Program is held by reference and
// must outlive the printer.
class Printer {
public:
    explicit Printer(const Program &p) : cP(p) {}

    std::string program(const std::string &header);
    std::string otherFile(const std::string &header);
    std::string expr(const Function &fn, const Expr &e) const;

private:
    std::string head(const Function &fn) const;
    void definition(const Function &fn);
    std::string operand(const Function &fn, const Expr &e) const;
    std::string place(const Function &fn, const Place &pl) const;
    std::string target(const Function &fn, const PtrTarget &t) const;
    std::string declaration(const Function *fn, const Var &v, bool isParam = false) const;
    std::string values(const Var &v) const;
    void stmts(const Function &fn, const std::vector<Stmt> &list, int depth);
    void stmt(const Function &fn, const Stmt &s, int depth);
    void line(int depth, const std::string &text);
    const Var &var(const Function &fn, VarRef ref) const { return varOf(cP, fn, ref); }

    const Program &cP;
    std::string cOut;
    // Handed to target() when a global pointer's initializer is printed: target() wants a function
    // by reference, and a global has none around it.
    const Function cNoFunction;
};

std::string structName(const Program &p, int index) { return "struct " + p.structs[index].tag; }

std::string Printer::operand(const Function &fn, const Expr &e) const
{
    // A negative literal does not count as an atom. Negating -5 must give -(-5), since without the
    // parentheses the text would read --5, which C takes as a decrement.
    const bool atom = (e.op == Op::Literal && !e.lit.negated) || e.op == Op::Read || e.op == Op::Call;
    return atom ? expr(fn, e) : "(" + expr(fn, e) + ")";
}

// The result has no parentheses around it. A caller that sets it beside another operator must go
// through operand(); index brackets, call arguments and whole statements delimit the text
// themselves and take it bare.
std::string Printer::expr(const Function &fn, const Expr &e) const
{
    switch (e.op) {
    case Op::Literal:
        return literalText(e.lit);
    case Op::Read:
        return place(fn, e.place);
    case Op::Step: {
        // Both tables are indexed by the numeric value of e.step, so they depend on the
        // enumerators' order: pre-increment, pre-decrement, post-increment, post-decrement. Value
        // 2 gives an empty prefix and the suffix ++.
        static const char *const forms[] = {"++", "--", "", ""};
        static const char *const after[] = {"", "", "++", "--"};
        const int s = static_cast<int>(e.step);
        return forms[s] + place(fn, e.place) + after[s];
    }
    case Op::Address:
        return target(fn, e.target);
    case Op::Call: {
        std::string text = cP.funcs[e.func].name + "(";
        for (std::size_t i = 0; i < e.kids.size(); ++i)
            text += (i ? ", " : "") + expr(fn, e.kids[i]);
        return text + ")";
    }
    case Op::Cast:
        return "(" + std::string(spell(e.castTo)) + ")" + operand(fn, e.kids[0]);
    case Op::Cond:
        return operand(fn, e.kids[0]) + " ? " + operand(fn, e.kids[1]) + " : " + operand(fn, e.kids[2]);
    // What is left are the plain unary and binary operators, told apart below by isUnary() and
    // printed from one kid or two.
    default:
        break;
    }
    if (isUnary(e.op))
        return opText(e.op) + operand(fn, e.kids[0]);
    return operand(fn, e.kids[0]) + " " + opText(e.op) + " " + operand(fn, e.kids[1]);
}

// The text must bind as tightly as a name, because operand() puts no parentheses around a read and
// the step forms attach ++ or -- directly to it.
std::string Printer::place(const Function &fn, const Place &pl) const
{
    const Var &v = var(fn, pl.var);
    // A lambda, so that the structure is looked up only for the member kinds; a variable of
    // another shape need not have a valid structIndex.
    const auto field = [&](int structIndex) { return cP.structs[structIndex].fields[pl.field].name; };
    switch (pl.kind) {
    case Place::Kind::Var:
        return v.name;
    case Place::Kind::Index:
        return v.name + "[" + expr(fn, pl.index[0]) + "]";
    case Place::Kind::Member:
        return v.name + "." + field(v.type.structIndex);
    case Place::Kind::IndexMember:
        return v.name + "[" + expr(fn, pl.index[0]) + "]." + field(v.type.structIndex);
    case Place::Kind::Deref:
        // The parentheses belong to the place itself: in (*p)++ the pointed-to value is stepped,
        // whereas *p++ would step the pointer.
        return "(*" + v.name + ")";
    case Place::Kind::PtrIndex:
        return v.name + "[" + expr(fn, pl.index[0]) + "]";
    case Place::Kind::PtrMember:
        return v.name + "->" + field(v.type.structIndex);
    }
    return "?";
}

// Spells the address a pointer is set to. A negative variable index means null, and a negative
// element or field means that part is not selected. Element 2 with a field selected gives
// &name[2].field.
std::string Printer::target(const Function &fn, const PtrTarget &t) const
{
    if (t.var.index < 0)
        return "0";
    const Var &v = var(fn, t.var);
    std::string text = v.name;
    if (t.element >= 0)
        text += "[" + std::to_string(t.element) + "]";
    if (t.field >= 0)
        text += "." + cP.structs[v.type.structIndex].fields[t.field].name;
    // A whole array is written by its bare name, which C turns into a pointer to the first
    // element. With & the expression would have the type pointer to array, which does not match
    // the pointer being set.
    const bool decays = t.element < 0 && t.field < 0 &&
                        (v.type.shape == Shape::Array || v.type.shape == Shape::StructArray);
    return decays ? text : "&" + text;
}

// The values lie flat, one per scalar cell. For an array of structures they are regrouped: with
// two fields and the values a, b, c, d, the remainder i % per is 0 at a and c, which gives {{a,
// b}, {c, d}}. The list must not be empty, which declaration() checks before it calls.
std::string Printer::values(const Var &v) const
{
    const auto lit = [&](std::size_t i) { return literalText(v.values[i]); };
    if (v.type.shape == Shape::Scalar)
        return lit(0);
    std::string text = "{";
    if (v.type.shape == Shape::StructArray) {
        const std::size_t per = cP.structs[v.type.structIndex].fields.size();
        for (std::size_t i = 0; i < v.values.size(); ++i) {
            if (i % per == 0)
                text += (i ? "}, {" : "{");
            else
                text += ", ";
            text += lit(i);
        }
        return text + "}}";
    }
    for (std::size_t i = 0; i < v.values.size(); ++i)
        text += (i ? ", " : "") + lit(i);
    return text + "}";
}

// A null fn means a global, otherwise v belongs to fn. With isParam the text ends before any
// initializer, as C allows none on a parameter.
std::string Printer::declaration(const Function *fn, const Var &v, bool isParam) const
{
    std::string text = v.isStatic ? "static " : v.isAuto ? "auto " : "";
    if (v.type.rom)
        text += "rom ";
    switch (v.type.shape) {
    case Shape::Scalar:
        text += std::string(spell(v.type.elem)) + " " + v.name;
        break;
    case Shape::Array:
        text += std::string(spell(v.type.elem)) + " " + v.name + "[" + std::to_string(v.type.count) + "]";
        break;
    case Shape::Struct:
        text += structName(cP, v.type.structIndex) + " " + v.name;
        break;
    case Shape::StructArray:
        text += structName(cP, v.type.structIndex) + " " + v.name + "[" + std::to_string(v.type.count) + "]";
        break;
    case Shape::Pointer:
        text += std::string(spell(v.type.elem)) + " *" + v.name;
        break;
    case Shape::StructPointer:
        text += structName(cP, v.type.structIndex) + " *" + v.name;
        break;
    }
    if (isParam)
        return text;
    if (v.type.shape == Shape::Pointer || v.type.shape == Shape::StructPointer) {
        // A pointer local to a function gets its initializer even when it is null, since an
        // automatic variable would otherwise start with an indeterminate value. A null global
        // pointer needs none, because C zeroes static storage.
        if (fn != nullptr || v.target.var.index >= 0)
            text += " = " + target(fn != nullptr ? *fn : cNoFunction, v.target);
    } else if (!v.initExpr.empty()) {
        // fn is dereferenced here, so only a function's variable may carry an initExpr; globals
        // take their start from values.
        text += " = " + expr(*fn, v.initExpr[0]);
    } else if (!v.values.empty()) {
        text += " = " + values(v);
    }
    return text;
}

void Printer::line(int depth, const std::string &text) { cOut += std::string(4 * depth, ' ') + text + "\n"; }

void Printer::stmts(const Function &fn, const std::vector<Stmt> &list, int depth)
{
    for (const Stmt &s : list)
        stmt(fn, s, depth);
}

void Printer::stmt(const Function &fn, const Stmt &s, int depth)
{
    // Evaluated only inside the loop cases, since the other statement kinds need not have a valid
    // loopVar.
    const auto loopName = [&] { return var(fn, s.loopVar).name; };
    switch (s.kind) {
    case Stmt::Kind::Assign:
        line(depth, place(fn, s.place) + " " + assignText(s.assign) + " " + expr(fn, s.value[0]) + ";");
        break;
    case Stmt::Kind::Step: {
        const std::string target = place(fn, s.place);
        static const char *const forms[] = {"++%s;", "--%s;", "%s++;", "%s--;"};
        char text[256];
        std::snprintf(text, sizeof text, forms[static_cast<int>(s.step)], target.c_str());
        line(depth, text);
        break;
    }
    case Stmt::Kind::PointTo:
        line(depth, place(fn, s.place) + " = " + target(fn, s.target) + ";");
        break;
    case Stmt::Kind::Copy:
        line(depth, place(fn, s.place) + " = " + place(fn, s.source) + ";");
        break;
    case Stmt::Kind::If:
        // Both arms always get braces, so an if nested in the body cannot capture the else that
        // belongs to this one.
        line(depth, "if (" + expr(fn, s.value[0]) + ") {");
        stmts(fn, s.body, depth + 1);
        if (!s.orElse.empty()) {
            line(depth, "} else {");
            stmts(fn, s.orElse, depth + 1);
        }
        line(depth, "}");
        break;
    // Both directions make count passes but show the body different values: with count 3 the
    // upward loop runs through 0, 1, 2 and leaves 3 in the variable, the downward one through 3,
    // 2, 1 and leaves 0.
    case Stmt::Kind::For: {
        const std::string v = loopName(), n = std::to_string(s.count);
        if (s.down)
            line(depth, "for (" + v + " = " + n + "; " + v + " > 0; " + v + "--) {");
        else
            line(depth, "for (" + v + " = 0; " + v + " < " + n + "; " + v + "++) {");
        stmts(fn, s.body, depth + 1);
        line(depth, "}");
        break;
    }
    // The increment is an ordinary last line of the body, unlike in a for loop. A continue
    // belonging to this loop would jump over it and the count would stand still, so the body must
    // not hold one; the same goes for the do loop.
    case Stmt::Kind::While:
        line(depth, loopName() + " = 0;");
        line(depth, "while (" + loopName() + " < " + std::to_string(s.count) + ") {");
        stmts(fn, s.body, depth + 1);
        line(depth + 1, loopName() + "++;");
        line(depth, "}");
        break;
    // The test comes after the body, so even a count of 0 runs it once; from 1 upward the number
    // of passes equals that of the while form.
    case Stmt::Kind::DoWhile:
        line(depth, loopName() + " = 0;");
        line(depth, "do {");
        stmts(fn, s.body, depth + 1);
        line(depth + 1, loopName() + "++;");
        line(depth, "} while (" + loopName() + " < " + std::to_string(s.count) + ");");
        break;
    case Stmt::Kind::Switch:
        line(depth, "switch (" + expr(fn, s.value[0]) + ") {");
        for (const SwitchCase &c : s.cases) {
            // Labels above 0x7FFFFFFF do not fit a signed 32-bit type and get the suffix U, so
            // 2147483648 becomes case 2147483648U. Negative labels are printed as they are.
            for (std::int64_t label : c.labels)
                line(depth, "case " + std::to_string(label) + (label > 0x7FFFFFFF ? "U:" : ":"));
            if (c.isDefault)
                line(depth, "default:");
            stmts(fn, c.body, depth + 1);
            // A label must label a statement: the last case gets its break
            // even when it would fall through (to the end).
            if (c.breaks || (&c == &s.cases.back() && c.body.empty()))
                line(depth + 1, "break;");
        }
        line(depth, "}");
        break;
    case Stmt::Kind::Return:
        line(depth, s.value.empty() ? "return;" : "return " + expr(fn, s.value[0]) + ";");
        break;
    case Stmt::Kind::Call:
        // Without hasResult the call stands alone and its value is dropped; s.place is then not
        // looked at.
        line(depth, (s.hasResult ? place(fn, s.place) + " = " : "") + expr(fn, s.value[0]) + ";");
        break;
    case Stmt::Kind::Break:
        line(depth, "break;");
        break;
    case Stmt::Kind::Continue:
        line(depth, "continue;");
        break;
    }
}

// The text follows C's need to declare before use: structures, then globals, then functions in
// their order in cP.funcs. No prototypes are printed ahead for this file's own functions, so a
// function should call only those that stand earlier in the list.
std::string Printer::program(const std::string &header)
{
    cOut = "/* " + header + " */\n";
    for (const StructDef &s : cP.structs) {
        cOut += "struct " + s.tag + " {";
        for (const Field &f : s.fields) {
            cOut += " " + std::string(spell(f.declared)) + " " + f.name;
            if (f.bits != 0)
                cOut += " : " + std::to_string(f.bits);
            cOut += ";";
        }
        cOut += " };\n";
    }
    // Starting at the limit makes the first global open section 0. With globals of 100, 50 and 20
    // bytes the first two share that section at 150, and the third would make 170, so it opens
    // section 1.
    int sectionBytes = kSectionBytes;
    int section = 0;
    for (const Var &v : cP.globals) {
        // The start value 2 is the size of a pointer, which the switch leaves alone in its default
        // case.
        int size = 2;
        switch (v.type.shape) {
        case Shape::Scalar: size = kindBytes(v.type.elem.kind); break;
        case Shape::Array: size = kindBytes(v.type.elem.kind) * v.type.count; break;
        case Shape::Struct: size = cP.structs[v.type.structIndex].size; break;
        case Shape::StructArray: size = cP.structs[v.type.structIndex].size * v.type.count; break;
        default: break;
        }
        if (sectionBytes + size > kSectionBytes) {
            const std::string n = std::to_string(section++);
            // Initialized and uninitialized globals land in different kinds of section, so both
            // are opened together. One running size counts for the two, which keeps each of them
            // within the limit as well.
            cOut += "#pragma udata rc_udata" + n + "\n#pragma idata rc_idata" + n + "\n";
            sectionBytes = 0;
        }
        sectionBytes += size;
        cOut += declaration(nullptr, v) + ";\n";
    }
    for (const Function &fn : cP.funcs) {
        if (fn.otherFile)
            cOut += "\n" + head(fn) + ";\n";
        else
            definition(fn);
    }
    return cOut;
}

// Used for the prototype and the definition alike, so the two cannot disagree. The parameters are
// the first paramCount entries of fn.vars. An empty list is written as void, because empty
// parentheses in C say nothing about the parameters.
std::string Printer::head(const Function &fn) const
{
    std::string text = fn.isStatic ? "static " : "";
    text += fn.returns ? spell(fn.result) : "void";
    text += " " + fn.name + "(";
    for (int i = 0; i < fn.paramCount; ++i)
        text += (i ? ", " : "") + declaration(&fn, fn.vars[i], true);
    return text + (fn.paramCount == 0 ? "void)" : ")");
}

void Printer::definition(const Function &fn)
{
    cOut += "\n" + head(fn) + "\n{\n";
    // A native text replaces the whole body and is copied verbatim, so it must bring its own
    // declarations and line ends. Otherwise all locals are declared before the first statement, in
    // the order of fn.vars, so an initializer may read only parameters and earlier locals.
    if (!fn.native.text.empty()) {
        cOut += fn.native.text;
    } else {
        for (std::size_t i = fn.paramCount; i < fn.vars.size(); ++i)
            line(1, declaration(&fn, fn.vars[i]) + ";");
        stmts(fn, fn.body, 1);
    }
    cOut += "}\n";
}

std::string Printer::otherFile(const std::string &header)
{
    cOut.clear();
    for (const Function &fn : cP.funcs)
        if (fn.otherFile)
            definition(fn);
    // The header comment is added only when some function was printed, so that an empty string can
    // tell the caller that no second file is needed.
    return cOut.empty() ? cOut : "/* " + header + " */\n" + cOut;
}

} // namespace

std::string printProgram(const Program &p, const std::string &header) { return Printer(p).program(header); }

std::string printOtherFile(const Program &p, const std::string &header) { return Printer(p).otherFile(header); }

std::string printExpr(const Program &p, const Function &fn, const Expr &e) { return Printer(p).expr(fn, e); }

} // namespace randcheck
