// The link phase that refuses files compiled to disagree on how they call
// and address each other. It runs once every external definition is known
// and before the references are resolved, so that a call into a function
// of another parameter passing (-Ol+) is named as such and not as a
// parameter object that cannot be resolved.
#include "linker.h"

#include "linkagree.h"
#include "linkview.h"
#include "ltcore.h"

std::string compiledText(const CompileRecord &record, std::uint32_t option, const char *text)
{
    if (!record.present)
        return "";
    return std::string(record.has(option) ? "compiled with " : "compiled without ") + text;
}

int Linker::checkAgreement(std::string &error)
{
    if (cFamily != CORE_DALVO)
        return 1;
    const LinkView view(*this);
    bool anyRecord = false;
    for (std::size_t i = 0; i < view.inputs() && !anyRecord; ++i)
        anyRecord = view.record(i).present;
    if (!anyRecord)
        return 1;
    return checkParameterPassing(view, error) && checkMemoryModels(view, error) &&
           checkStackBanks(view, *this, error) && checkAccessReferences(view, *this, error) &&
           checkBankReach(view, error);
}
