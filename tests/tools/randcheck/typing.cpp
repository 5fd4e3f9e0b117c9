// Expression kinds (see typing.h).
#include "typing.h"

namespace randcheck {

// Finds kinds from the tree alone, without any values: exprKind descends to literals, places,
// casts and call results and combines the kinds of operands by the mode's rules, and placeKind
// gives it the kind of the object a place names.
IntKind placeKind(const Program &p, const Function &fn, const Place &place)
{
    const Var &v = varOf(p, fn, place.var);
    switch (place.kind) {
    case Place::Kind::Member:
    case Place::Kind::IndexMember:
    case Place::Kind::PtrMember:
        return p.structs[v.type.structIndex].fields[place.field].kind();
    default:
        return v.type.elem.kind;
    }
}

IntKind exprKind(const Program &p, const Function &fn, const Expr &e, Mode mode)
{
    const auto kid = [&](int i) { return exprKind(p, fn, e.kids[i], mode); };
    switch (e.op) {
    case Op::Literal:
        return literalKind(e.lit, mode);
    case Op::Read:
    case Op::Step:
        return placeKind(p, fn, e.place);
    case Op::Call:
        return p.funcs[e.func].result.kind;
    case Op::Address:
        return IntKind::U16;
    case Op::Neg:
    case Op::Compl:
    case Op::Plus:
        return promoted(kid(0), mode);
    case Op::Not:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge:
    case Op::Eq:
    case Op::Ne:
    case Op::LAnd:
    case Op::LOr:
        return truthKind(mode);
    case Op::Cast:
        return e.castTo.kind;
    // Only the left operand sets the kind; the count is not balanced with it.
    case Op::Shl:
    case Op::Shr:
        return promoted(kid(0), mode);
    // The condition, kid 0, has no part in the kind; both arms do, whichever is chosen.
    case Op::Cond:
        return common(kid(1), kid(2), mode);
    default:
        return common(kid(0), kid(1), mode);
    }
}

} // namespace randcheck
