#include "scopes.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "composite.h"
#include "scopetypes.h"

namespace compatgen {

namespace {

// tqcc's warning on a call without a prototype in scope, which C allows.
const unsigned kCallWithoutPrototype = 2058;

// Where a declaration of the name stands.
enum class Place {
    File,    // at file scope, before function `function` (after the last when it is their count)
    Top,     // in the outermost block of function `function`
    Nested,  // in a block inside that one
    Hidden,  // in a block inside that one, under a local `int x;` of the outer block
};

struct Declaration {
    TypeRef type;
    std::string how;  // how its type came from another's
    Place place = Place::File;
    int function = 0;
};

// The declarations in a function's blocks (-1: none).
struct FunctionShape {
    int top = -1;
    int nested = -1;
    bool hidden = false;
};

// A use of the name at one place.
struct Use {
    enum class Kind { Sizeof, Pointer, Call } kind = Kind::Sizeof;
    TypeRef target;              // Pointer: the type pointed to
    std::vector<TypeRef> args;   // Call: the arguments' types, nullptr for a constant
    bool valid = true;           // as C has it here
    bool everywhere = true;      // were every declaration so far in scope
    bool dialect = false;        // float and double taken as one type answer otherwise
};

const char *useText(Use::Kind kind)
{
    switch (kind) {
    case Use::Kind::Sizeof:
        return "sizeof";
    case Use::Kind::Pointer:
        return "a pointer assigned";
    case Use::Kind::Call:
        return "a call";
    }
    return "";
}

// Whether the use is valid where the name has the type `here` (none: no
// declaration of it is visible).
bool validWith(const Use &use, const TypeRef &here, bool floatIsDouble)
{
    if (here == nullptr)
        return false;
    switch (use.kind) {
    case Use::Kind::Sizeof:
        return isCompleteObject(here);
    case Use::Kind::Pointer:
        return assignable(pointerTo(use.target), isFunction(here) ? here : pointerTo(here), floatIsDouble);
    case Use::Kind::Call:
        return isFunction(here) && callable(here, use.args, floatIsDouble);
    }
    return false;
}

class ScopeCase {
public:
    ScopeCase(Generator &gen, Random &random) : gen_(gen), random_(random), name_("x" + gen.suffix()) {}

    Case build(Case c);

private:
    Generator &gen_;
    Random &random_;
    std::string name_;
    std::vector<Declaration> decls_;
    std::vector<FunctionShape> functions_;
    TypeRef file_;                  // the name's type at file scope so far
    TypeRef all_;                   // the composite of every declaration so far
    bool defined_ = false;          // a definition of the name was written
    bool probes_ = true;            // a use that C refuses may end the uses
    bool stopped_ = false;          // no more uses: after such a use or a declaration in conflict
    std::string top_;               // the pointers and arguments the uses need, before the rest
    std::vector<std::string> body_; // the rest, a line each
    int objects_ = 0;
    bool dialect_ = false;
    bool calls_ = false;
    long errorLine_ = -1;           // the body's line that C refuses first, -1 none
    std::string error_;

    void makeDeclarations(std::string &dialect);
    void place();
    std::vector<int> programOrder() const;
    bool conflicting() const;
    void line(int depth, const std::string &text) { body_.push_back(std::string(4 * depth, ' ') + text); }
    TypeRef declare(int index, int depth, const TypeRef &outer, const std::string &where);
    void function(int index);
    void uses(const TypeRef &here, int depth, const std::string &where);
    std::vector<Use> candidates(const TypeRef &here);
    std::string object(const std::string &letter, const TypeRef &type, bool isExtern);
    void emit(const Use &use, int depth);
};

void ScopeCase::makeDeclarations(std::string &dialect)
{
    const size_t count = 2 + random_.below(2) + (chance(random_, 25) ? 1 : 0);
    // At times one declaration is changed as the declaration cases change
    // theirs: mostly not compatible, to be refused wherever it stands.
    const size_t changed = chance(random_, 20) ? 1 + random_.below(count - 1) : 0;
    decls_.push_back({firstType(gen_, random_), "", Place::File, 0});
    Given given;
    for (size_t i = 1; i < count; ++i) {
        const TypeRef &base = decls_[random_.below(i)].type;
        Declaration d;
        d.type = i == changed ? partner(gen_, random_, base, Role::Object, d.how, dialect)
                              : toggled(gen_, random_, base, given, d.how);
        decls_.push_back(d);
    }
}

void ScopeCase::place()
{
    functions_.resize(1 + random_.below(3));
    for (size_t i = 0; i < decls_.size(); ++i) {
        Declaration &d = decls_[i];
        d.place = Place::File;
        d.function = static_cast<int>(random_.below(functions_.size() + 1));
        for (int attempt = 0; attempt < 8; ++attempt) {
            const size_t pick = random_.below(100);
            const int f = static_cast<int>(random_.below(functions_.size()));
            FunctionShape &shape = functions_[f];
            if (pick < 35)
                break;
            if (pick < 65 && shape.top < 0 && !shape.hidden) {
                shape.top = static_cast<int>(i);
                d.place = Place::Top;
            } else if (pick >= 65 && shape.nested < 0 && (pick < 85 || shape.top < 0)) {
                shape.nested = static_cast<int>(i);
                shape.hidden = pick >= 85;
                d.place = shape.hidden ? Place::Hidden : Place::Nested;
            } else {
                continue;
            }
            d.function = f;
            break;
        }
    }
    // Mostly the types that say least at file scope and those that say most
    // in blocks, whose types then differ from the file's.
    if (!chance(random_, 60))
        return;
    std::vector<Declaration> byDetail = decls_;
    std::stable_sort(byDetail.begin(), byDetail.end(), [](const Declaration &a, const Declaration &b) {
        return detail(a.type) < detail(b.type);
    });
    std::vector<size_t> slots;
    for (int file = 1; file >= 0; --file) {
        for (size_t i = 0; i < decls_.size(); ++i) {
            if ((decls_[i].place == Place::File) == (file == 1))
                slots.push_back(i);
        }
    }
    for (size_t k = 0; k < slots.size(); ++k) {
        decls_[slots[k]].type = byDetail[k].type;
        decls_[slots[k]].how = byDetail[k].how;
    }
}

// The declarations in the order of the program.
std::vector<int> ScopeCase::programOrder() const
{
    std::vector<int> order;
    for (int g = 0; g <= static_cast<int>(functions_.size()); ++g) {
        for (size_t i = 0; i < decls_.size(); ++i) {
            if (decls_[i].place == Place::File && decls_[i].function == g)
                order.push_back(static_cast<int>(i));
        }
        if (g < static_cast<int>(functions_.size())) {
            if (functions_[g].top >= 0)
                order.push_back(functions_[g].top);
            if (functions_[g].nested >= 0)
                order.push_back(functions_[g].nested);
        }
    }
    return order;
}

// Whether some declaration, in the order of the program, is not
// compatible with those before it.
bool ScopeCase::conflicting() const
{
    TypeRef all;
    for (int i : programOrder()) {
        const TypeRef &type = decls_[i].type;
        if (all != nullptr && !compatible(all, type, false))
            return true;
        all = all == nullptr ? type : composite(all, type);
    }
    return false;
}

// The declaration's line; the type the name has after it, where `outer`
// is its type in the enclosing scope (none when not visible there).
TypeRef ScopeCase::declare(int index, int depth, const TypeRef &outer, const std::string &where)
{
    const TypeRef &type = decls_[index].type;
    const Place place = decls_[index].place;
    std::string text;
    if (place != Place::File) {
        text = (isFunction(type) && chance(random_, 40) ? "" : "extern ") + declaration(type, name_) + ";";
    } else {
        Form form = Form::Extern;
        const size_t pick = random_.below(100);
        if (pick < 25 && formFits(Form::Plain, type))
            form = Form::Plain;
        else if (pick < 45 && formFits(Form::Definition, type) && !defined_)
            form = Form::Definition;
        if (form == Form::Plain && !isFunction(type)) {
            if (defined_)
                form = Form::Extern;
            defined_ = true;
        }
        if (form == Form::Definition)
            defined_ = true;
        text = declared(form, type, name_, gen_.suffix(), 0);
    }
    line(depth, text);
    // In conflict with an earlier declaration in any scope: the case's
    // error, and the last line that gets uses.
    if (all_ != nullptr && !compatible(all_, type, false)) {
        if (compatible(all_, type, true))
            dialect_ = true;
        if (errorLine_ < 0) {
            errorLine_ = static_cast<long>(body_.size());
            error_ = "the declaration " + where;
        }
        stopped_ = true;
        return type;
    }
    all_ = all_ == nullptr ? type : composite(all_, type);
    return outer != nullptr && compatible(outer, type, false) ? composite(outer, type) : type;
}

std::string ScopeCase::object(const std::string &letter, const TypeRef &type, bool isExtern)
{
    const std::string name = letter + std::to_string(++objects_) + gen_.suffix();
    top_ += (isExtern ? "extern " : "") + declaration(type, name) + ";\n";
    return name;
}

std::vector<Use> ScopeCase::candidates(const TypeRef &here)
{
    std::vector<Use> uses;
    const TypeRef reference = here != nullptr ? here : all_;
    const bool function = isFunction(reference);
    if (!function)
        uses.push_back({Use::Kind::Sizeof, nullptr, {}});
    // Pointers to the declarations' types, to the composites and to a type
    // changed at one place.
    std::vector<TypeRef> types;
    for (const Declaration &d : decls_)
        types.push_back(d.type);
    types.push_back(all_);
    if (here != nullptr) {
        types.push_back(here);
        if (TypeRef other = contrary(here, all_))
            types.push_back(other);
    }
    if (chance(random_, 40)) {
        std::string how, dialect;
        types.push_back(gen_.mutated(chance(random_, 50) ? reference : all_, Role::Object, how, dialect));
    }
    for (const TypeRef &type : types) {
        if (isFunction(type) == function)
            uses.push_back({Use::Kind::Pointer, type, {}});
    }
    if (function) {
        // The arguments of each prototype, one more, one less, and a few
        // constants.
        for (const TypeRef &type : types) {
            const TypeRef f = resolved(type);
            if (f->kind != Kind::Function || !f->prototype)
                continue;
            uses.push_back({Use::Kind::Call, nullptr, f->params});
            std::vector<TypeRef> more = f->params;
            more.push_back(nullptr);
            uses.push_back({Use::Kind::Call, nullptr, more});
            if (!f->params.empty()) {
                std::vector<TypeRef> fewer = f->params;
                fewer.pop_back();
                uses.push_back({Use::Kind::Call, nullptr, fewer});
            }
        }
        uses.push_back({Use::Kind::Call, nullptr, std::vector<TypeRef>(random_.below(4))});
    }
    for (Use &use : uses) {
        use.valid = validWith(use, here, false);
        use.everywhere = validWith(use, all_, false);
        use.dialect = use.valid != validWith(use, here, true);
    }
    return uses;
}

void ScopeCase::emit(const Use &use, int depth)
{
    const bool file = depth == 0;
    switch (use.kind) {
    case Use::Kind::Sizeof:
        if (file)
            line(0, "unsigned long n" + std::to_string(++objects_) + gen_.suffix() + " = sizeof " + name_ + ";");
        else
            line(depth, "(void)sizeof " + name_ + ";");
        break;
    case Use::Kind::Pointer: {
        const std::string value = isFunction(use.target) && chance(random_, 50) ? name_ : "&" + name_;
        if (file) {
            const std::string pointer = "p" + std::to_string(++objects_) + gen_.suffix();
            line(0, declaration(pointerTo(use.target), pointer) + " = " + value + ";");
        } else {
            line(depth, object("p", pointerTo(use.target), false) + " = " + value + ";");
        }
        break;
    }
    case Use::Kind::Call: {
        std::string args;
        for (size_t i = 0; i < use.args.size(); ++i) {
            if (i > 0)
                args += ", ";
            args += use.args[i] == nullptr ? std::to_string(i + 1) : object("a", use.args[i], true);
        }
        line(depth, name_ + "(" + args + ");");
        calls_ = true;
        break;
    }
    }
}

// A few uses of the name where it has the type `here` (none: not visible).
void ScopeCase::uses(const TypeRef &here, int depth, const std::string &where)
{
    if (all_ == nullptr)
        return;
    const int count =
        depth == 0 ? (chance(random_, 65) ? 1 : 0) : (chance(random_, 75) ? 1 : 0) + (chance(random_, 30) ? 1 : 0);
    for (int n = 0; n < count && !stopped_; ++n) {
        std::vector<Use> all = candidates(here);
        // No calls at file scope, nor of a function not declared here (C89
        // would declare it).
        if (depth == 0 || here == nullptr) {
            std::vector<Use> kept;
            for (const Use &use : all) {
                if (use.kind != Use::Kind::Call)
                    kept.push_back(use);
            }
            all = kept;
        }
        // Mostly uses that C allows here, preferring those a type from
        // another scope would refuse; at times one that C refuses
        // (preferring one that a type from another scope allows), after
        // which the uses end.
        const bool probe = probes_ && chance(random_, 15);
        std::vector<size_t> pool;
        for (int pass = 0; pass < 2 && pool.empty(); ++pass) {
            const bool strict = pass == 0 && chance(random_, 80);
            for (size_t i = 0; i < all.size(); ++i) {
                if (all[i].valid != !probe)
                    continue;
                if (strict && all[i].everywhere == all[i].valid)
                    continue;
                pool.push_back(i);
            }
        }
        if (pool.empty())
            continue;
        const Use &use = all[pool[random_.below(pool.size())]];
        emit(use, depth);
        dialect_ = dialect_ || use.dialect;
        if (!use.valid) {
            errorLine_ = static_cast<long>(body_.size());
            error_ = std::string(useText(use.kind)) + " " + where;
            stopped_ = true;
        }
    }
}

void ScopeCase::function(int index)
{
    const FunctionShape &shape = functions_[index];
    const std::string f = "f" + std::to_string(index + 1);
    line(0, "void " + f + gen_.suffix() + "(void)");
    line(0, "{");
    if (shape.hidden) {
        line(1, "int " + name_ + ";");
        line(1, "{");
        uses(declare(shape.nested, 2, nullptr, "in " + f + "'s inner block"), 2,
             "in " + f + "'s inner block, under a local");
        line(1, "}");
    } else {
        TypeRef here = file_;
        if (shape.top >= 0)
            here = declare(shape.top, 1, file_, "in " + f);
        if (shape.nested >= 0) {
            if (chance(random_, 50))
                uses(here, 1, "in " + f);
            line(1, "{");
            uses(declare(shape.nested, 2, here, "in " + f + "'s inner block"), 2, "in " + f + "'s inner block");
            line(1, "}");
        }
        uses(here, 1, shape.nested >= 0 ? "in " + f + " after its inner block" : "in " + f);
    }
    line(0, "}");
}

Case ScopeCase::build(Case c)
{
    c.kind = "scopes";
    std::string dialect;
    makeDeclarations(dialect);
    place();
    probes_ = !conflicting();
    const int count = static_cast<int>(functions_.size());
    for (int g = 0; g <= count; ++g) {
        for (size_t i = 0; i < decls_.size(); ++i) {
            if (decls_[i].place != Place::File || decls_[i].function != g)
                continue;
            file_ = declare(static_cast<int>(i), 0, file_, "at file scope");
            uses(file_, 0, "at file scope");
        }
        if (g < count) {
            function(g);
            uses(file_, 0, "at file scope");
        }
    }
    // What each declaration is and where it stands.
    std::string how;
    for (int i : programOrder()) {
        const Declaration &d = decls_[i];
        static const char *const kPlaces[] = {"file scope", "a block", "an inner block", "a block under a local"};
        how += (how.empty() ? "" : "; ") + declaration(d.type, "") + " in " + kPlaces[static_cast<int>(d.place)];
        if (d.place != Place::File)
            how += " of f" + std::to_string(d.function + 1);
        if (!d.how.empty())
            how += " (" + d.how + ")";
    }
    const std::string prelude = gen_.prelude() + top_;
    long lines = 0;
    for (char ch : prelude)
        lines += ch == '\n' ? 1 : 0;
    how += errorLine_ < 0 ? "; C allows it"
                          : "; C refuses line " + std::to_string(lines + errorLine_) + ", " + error_;
    c.how = how;
    c.dialect = !dialect.empty() ? dialect : dialect_ ? kFloatDouble : "";
    if (calls_)
        c.dialectWarnings = {kCallWithoutPrototype};
    c.text = prelude;
    for (const std::string &text : body_)
        c.text += text + "\n";
    return c;
}

} // namespace

Case scopesCase(Generator &gen, Random &random, Case c)
{
    return ScopeCase(gen, random).build(std::move(c));
}

} // namespace compatgen
