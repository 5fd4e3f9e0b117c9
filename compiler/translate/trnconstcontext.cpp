// The places where C requires a constant expression, and the errors of the
// operators that a constant expression may not hold there.
#include "cerror.h"
#include "pcodell.h"
#include "pcodellvtbl.h"
#include "trncategory.h"
#include "trnexpr.h"

namespace {

ConstantContext sContext = ConstantContext::None;

} // namespace

ConstantContext setConstantContext(ConstantContext context)
{
    const ConstantContext previous = sContext;
    sContext = context;
    return previous;
}

bool reportCommaInConstantContext()
{
    switch (sContext) {
    case ConstantContext::Declaration:
        cerror(1219);
        return true;
    case ConstantContext::Initializer:
        cerror(1214);
        return true;
    case ConstantContext::CaseLabel:
        cerror(1113);
        return true;
    case ConstantContext::None:
        break;
    }
    return false;
}

bool isConstantDivisionByZero(const PcodellNode *a, const PcodellNode *b)
{
    if (sContext == ConstantContext::None || !isPcodellConstant(a) || !isPcodellConstantZero(b) ||
        !isIntegerType(b->type))
        return false;
    cerror(1104);
    return true;
}
