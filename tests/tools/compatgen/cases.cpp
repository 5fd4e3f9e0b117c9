#include "cases.h"

#include <vector>

#include "generator.h"
#include "scopes.h"

namespace compatgen {

namespace {

Case declarationCase(Generator &gen, Random &random, Case c)
{
    c.kind = "declarations";
    const TypeRef first = gen.type(Role::Object, 3);
    std::vector<TypeRef> types = {first};
    std::string how, dialect;
    types.push_back(partner(gen, random, first, Role::Object, how, dialect));
    c.how = how;
    if (chance(random, 25)) {
        // A third declaration meets the composite of the first two.
        std::string third;
        types.push_back(partner(gen, random, types[chance(random, 50) ? 0 : 1], Role::Object, third, dialect));
        c.how += "; third: " + third;
    }
    c.dialect = dialect;
    std::string body;
    bool defined = false;
    for (size_t i = 0; i < types.size(); ++i) {
        Form form = Form::Extern;
        switch (random.below(6)) {
        case 0:
        case 1:
            form = Form::Plain;
            break;
        case 2:
            form = Form::Definition;
            break;
        case 3:
            form = Form::BlockExtern;
            break;
        default:
            break;
        }
        // One definition at most; an object's only when its type is complete.
        if ((form == Form::Plain || form == Form::Definition) && (defined || !formFits(form, types[i])))
            form = Form::Extern;
        if (form == Form::Plain && !isFunction(types[i]))
            defined = true;
        if (form == Form::Definition)
            defined = true;
        body += declared(form, types[i], "x" + gen.suffix(), gen.suffix(), static_cast<int>(i)) + "\n";
    }
    c.text = gen.prelude() + body;
    return c;
}

// How many pointer and array levels lead to the object that withMemory
// places; -1 when a function stands in the way.
int memoryDepth(const TypeRef &type)
{
    switch (type->kind) {
    case Kind::Basic:
    case Kind::Tag:
        return 0;
    case Kind::Pointer:
    case Kind::Array: {
        const int below = memoryDepth(type->next);
        return below < 0 ? below : below + 1;
    }
    case Kind::Typedef:
        return isFunction(type) ? -1 : memoryDepth(resolved(type));
    default:
        return -1;
    }
}


Case pointerCase(Generator &gen, Random &random, Case c)
{
    static const char *const kOperators[] = {"==", "!=", "<", ">=", "-", "?:", "?:=", "=", "init", "arg", "return"};
    c.kind = kOperators[random.below(sizeof kOperators / sizeof kOperators[0])];
    TypeRef first = gen.type(Role::Pointee, 2);
    std::string how, dialect;
    TypeRef second = partner(gen, random, first, Role::Pointee, how, dialect);
    static const char *const kMemories[] = {"rom", "near", "far", "far rom", "near rom"};
    if (chance(random, 8)) {
        // The same memory for both: no difference.
        const std::string memory = kMemories[random.below(5)];
        first = gen.withMemory(first, memory);
        second = gen.withMemory(second, memory);
        how += "; both in " + memory;
        // Unless the keyword places objects at different depths.
        if (memoryDepth(first) != memoryDepth(second))
            dialect = kMemory;
    } else if (chance(random, 8)) {
        const std::string memory = kMemories[random.below(5)];
        second = gen.withMemory(second, memory);
        how += "; the second in " + memory;
        dialect = kMemory;
    }
    // '?:' with its value assigned: a third pointer meets the composite.
    TypeRef third;
    if (c.kind == "?:=") {
        std::string how3;
        third = partner(gen, random, chance(random, 50) ? first : second, Role::Pointee, how3, dialect);
        how += "; the third: " + how3;
    }
    c.how = how;
    c.dialect = dialect;
    const std::string &s = gen.suffix();
    const std::string p = "p" + s, q = "q" + s;
    std::string body = declaration(pointerTo(first), p) + ";\n" + declaration(pointerTo(second), q) + ";\n";
    const std::string use = "void u" + s + "(void) { ";
    if (c.kind == "?:") {
        body += "int c" + s + ";\n" + use + "(void)(c" + s + " ? " + p + " : " + q + "); }\n";
    } else if (c.kind == "?:=") {
        body += "int c" + s + ";\n" + declaration(pointerTo(third), "r" + s) + ";\n" + use + "r" + s + " = c" + s +
                " ? " + p + " : " + q + "; }\n";
    } else if (c.kind == "=") {
        body += use + p + " = " + q + "; }\n";
    } else if (c.kind == "init") {
        body += use + declaration(pointerTo(first), "r" + s) + " = " + q + "; (void)r" + s + "; }\n";
    } else if (c.kind == "arg") {
        body += "void take" + s + "(" + declaration(pointerTo(first), "a") + ");\n" + use + "take" + s + "(" + q +
                "); }\n";
    } else if (c.kind == "return") {
        auto function = std::make_shared<CType>();
        function->kind = Kind::Function;
        function->prototype = true;
        function->next = pointerTo(first);
        body += declaration(function, "g" + s) + " { return " + q + "; }\n";
    } else if (c.kind == "-") {
        // Both orders: C asks both operands to point to objects, and the
        // host looks at the left one alone.
        body += use + "(void)(" + p + " - " + q + "); (void)(" + q + " - " + p + "); }\n";
    } else {
        body += use + "(void)(" + p + " " + c.kind + " " + q + "); }\n";
    }
    c.text = gen.prelude() + body;
    return c;
}

} // namespace

Case makeCase(uint64_t seed, long number)
{
    Random mix(seed ^ (static_cast<uint64_t>(number) * 0xD1B54A32D192ED03ull));
    Random random(mix.next());
    // The kind from a sequence of its own: the other kinds' cases stay as
    // they were before the scope cases came.
    Random kind(mix.next());
    Generator gen(random, number);
    Case c;
    c.number = number;
    if (kind.below(3) == 0)
        return scopesCase(gen, random, c);
    return chance(random, 50) ? declarationCase(gen, random, c) : pointerCase(gen, random, c);
}

} // namespace compatgen
