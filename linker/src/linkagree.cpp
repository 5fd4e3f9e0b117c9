// The link phases that refuse files compiled to disagree on how they call
// and address each other. The check of parameter passing runs once every
// external definition is known and before the references are resolved, so
// that a call into a function of another parameter passing (-Ol+) is named
// as such and not as a parameter object that cannot be resolved; the others
// run after the relocations' own checks, before the words are patched.
#include "linker.h"

#include <memory>

#include "linkagree.h"
#include "linkview.h"
#include "ltcore.h"

std::string compiledText(const CompileRecord &record, std::uint32_t option, const char *text)
{
    if (!record.present)
        return "";
    return std::string(record.has(option) ? "compiled with " : "compiled without ") + text;
}

namespace {

// Whether any input carries a compile record: without one there is nothing
// to compare, and the view is not built.
bool anyRecord(const Linker &linker)
{
    for (const auto &input : linker.cCoff) {
        if (compileRecordStart(*input) != input->cSymbolTbl.size())
            return true;
    }
    return false;
}

} // namespace

int Linker::checkParameterAgreement(std::string &error)
{
    if (cFamily != CORE_DALVO || !anyRecord(*this))
        return 1;
    cAgreementView = std::make_shared<const LinkView>(*this);
    return checkParameterPassing(*cAgreementView, error);
}

int Linker::checkAgreement(std::string &error)
{
    if (cFamily != CORE_DALVO || !anyRecord(*this))
        return 1;
    // The view made before the references were resolved still holds: it
    // keeps no symbol value, and reads the final ones anew.
    if (!cAgreementView)
        cAgreementView = std::make_shared<const LinkView>(*this);
    const LinkView &view = *cAgreementView;
    const int agreed = checkMemoryModels(view, error) && checkStackBanks(view, *this, error) &&
                       checkAccessReferences(view, *this, error) && checkBankReach(view, error) &&
                       checkVarlocateBanks(view, error) && checkInterruptRoutines(view, *this, error) &&
                       checkRoutineShares(view, error);
    if (agreed)
        warnUnreachedRoutines(view);
    cAgreementView.reset();
    return agreed;
}
