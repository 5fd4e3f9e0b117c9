/*
 * Makes, copies, links and frees the P-code trees of a translation unit, and keeps the
 * inline-assembly items and file names that must outlast them. Nodes and list items come from two
 * pools in one object, so a unit can be freed tree by tree or dropped as a whole. Matcher states
 * lie outside those pools and are freed one by one, which is why a node's state pointer is nulled
 * whenever its state is gone. Tree walks use explicit stacks instead of recursion. Assembly items,
 * their texts and the kept names have storage of their own, emptied only by releasePcodellRecords.
 */
#include "pcodell.h"

#include <cstring>
#include <new>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "lifepool.h"
#include "matcherstates.h"
#include "phasepool.h"
#include "pcodellvtbl.h"
#include "tqassert.h"

namespace {

// Pairs a code with its spelling for lookupOpcodeName. The null name, not the code 0, ends the
// table, so a row added without a name would hide the rows behind it.
struct OpcodeName {
    int16_t code;
    const char *name;
};

// One row per code in code order, ended by a row without a name.
const OpcodeName sOpcodeNames[] = {
    {I_NOP, "I_NOP"},
    {I_PREINC8RAM, "I_PREINC8RAM"},
    {I_PREINC16RAM, "I_PREINC16RAM"},
    {I_PREINC24RAM, "I_PREINC24RAM"},
    {I_PREINC32RAM, "I_PREINC32RAM"},
    {I_PREINCFRAM, "I_PREINCFRAM"},
    {I_PSTINC8RAM, "I_PSTINC8RAM"},
    {I_PSTINC16RAM, "I_PSTINC16RAM"},
    {I_PSTINC24RAM, "I_PSTINC24RAM"},
    {I_PSTINC32RAM, "I_PSTINC32RAM"},
    {I_PSTINCFRAM, "I_PSTINCFRAM"},
    {I_PREDEC8RAM, "I_PREDEC8RAM"},
    {I_PREDEC16RAM, "I_PREDEC16RAM"},
    {I_PREDEC24RAM, "I_PREDEC24RAM"},
    {I_PREDEC32RAM, "I_PREDEC32RAM"},
    {I_PREDECFRAM, "I_PREDECFRAM"},
    {I_PSTDEC8RAM, "I_PSTDEC8RAM"},
    {I_PSTDEC16RAM, "I_PSTDEC16RAM"},
    {I_PSTDEC24RAM, "I_PSTDEC24RAM"},
    {I_PSTDEC32RAM, "I_PSTDEC32RAM"},
    {I_PSTDECFRAM, "I_PSTDECFRAM"},
    {I_PREINC8ROM, "I_PREINC8ROM"},
    {I_PREINC16ROM, "I_PREINC16ROM"},
    {I_PREINC24ROM, "I_PREINC24ROM"},
    {I_PREINC32ROM, "I_PREINC32ROM"},
    {I_PREINCFROM, "I_PREINCFROM"},
    {I_PSTINC8ROM, "I_PSTINC8ROM"},
    {I_PSTINC16ROM, "I_PSTINC16ROM"},
    {I_PSTINC24ROM, "I_PSTINC24ROM"},
    {I_PSTINC32ROM, "I_PSTINC32ROM"},
    {I_PSTINCFROM, "I_PSTINCFROM"},
    {I_PREDEC8ROM, "I_PREDEC8ROM"},
    {I_PREDEC16ROM, "I_PREDEC16ROM"},
    {I_PREDEC24ROM, "I_PREDEC24ROM"},
    {I_PREDEC32ROM, "I_PREDEC32ROM"},
    {I_PREDECFROM, "I_PREDECFROM"},
    {I_PSTDEC8ROM, "I_PSTDEC8ROM"},
    {I_PSTDEC16ROM, "I_PSTDEC16ROM"},
    {I_PSTDEC24ROM, "I_PSTDEC24ROM"},
    {I_PSTDEC32ROM, "I_PSTDEC32ROM"},
    {I_PSTDECFROM, "I_PSTDECFROM"},
    {I_ADD8, "I_ADD8"},
    {I_SUB8, "I_SUB8"},
    {I_MUL8S, "I_MUL8S"},
    {I_MUL8U, "I_MUL8U"},
    {I_DIV8S, "I_DIV8S"},
    {I_DIV8U, "I_DIV8U"},
    {I_MOD8S, "I_MOD8S"},
    {I_MOD8U, "I_MOD8U"},
    {I_ADD16, "I_ADD16"},
    {I_SUB16, "I_SUB16"},
    {I_MUL16S, "I_MUL16S"},
    {I_MUL16U, "I_MUL16U"},
    {I_DIV16S, "I_DIV16S"},
    {I_DIV16U, "I_DIV16U"},
    {I_MOD16S, "I_MOD16S"},
    {I_MOD16U, "I_MOD16U"},
    {I_ADD24, "I_ADD24"},
    {I_SUB24, "I_SUB24"},
    {I_MUL24S, "I_MUL24S"},
    {I_MUL24U, "I_MUL24U"},
    {I_DIV24S, "I_DIV24S"},
    {I_DIV24U, "I_DIV24U"},
    {I_MOD24S, "I_MOD24S"},
    {I_MOD24U, "I_MOD24U"},
    {I_ADD32, "I_ADD32"},
    {I_SUB32, "I_SUB32"},
    {I_MUL32S, "I_MUL32S"},
    {I_MUL32U, "I_MUL32U"},
    {I_DIV32S, "I_DIV32S"},
    {I_DIV32U, "I_DIV32U"},
    {I_MOD32S, "I_MOD32S"},
    {I_MOD32U, "I_MOD32U"},
    {I_ADDF, "I_ADDF"},
    {I_SUBF, "I_SUBF"},
    {I_MULF, "I_MULF"},
    {I_DIVF, "I_DIVF"},
    {I_ADD8A, "I_ADD8A"},
    {I_SUB8A, "I_SUB8A"},
    {I_MUL8AS, "I_MUL8AS"},
    {I_MUL8AU, "I_MUL8AU"},
    {I_DIV8AS, "I_DIV8AS"},
    {I_DIV8AU, "I_DIV8AU"},
    {I_MOD8AS, "I_MOD8AS"},
    {I_MOD8AU, "I_MOD8AU"},
    {I_ADD16A, "I_ADD16A"},
    {I_SUB16A, "I_SUB16A"},
    {I_MUL16AS, "I_MUL16AS"},
    {I_MUL16AU, "I_MUL16AU"},
    {I_DIV16AS, "I_DIV16AS"},
    {I_DIV16AU, "I_DIV16AU"},
    {I_MOD16AS, "I_MOD16AS"},
    {I_MOD16AU, "I_MOD16AU"},
    {I_ADD24A, "I_ADD24A"},
    {I_SUB24A, "I_SUB24A"},
    {I_MUL24AS, "I_MUL24AS"},
    {I_MUL24AU, "I_MUL24AU"},
    {I_DIV24AS, "I_DIV24AS"},
    {I_DIV24AU, "I_DIV24AU"},
    {I_MOD24AS, "I_MOD24AS"},
    {I_MOD24AU, "I_MOD24AU"},
    {I_ADD32A, "I_ADD32A"},
    {I_SUB32A, "I_SUB32A"},
    {I_MUL32AS, "I_MUL32AS"},
    {I_MUL32AU, "I_MUL32AU"},
    {I_DIV32AS, "I_DIV32AS"},
    {I_DIV32AU, "I_DIV32AU"},
    {I_MOD32AS, "I_MOD32AS"},
    {I_MOD32AU, "I_MOD32AU"},
    {I_ADDFA, "I_ADDFA"},
    {I_SUBFA, "I_SUBFA"},
    {I_MULFA, "I_MULFA"},
    {I_DIVFA, "I_DIVFA"},
    {I_MOV8, "I_MOV8"},
    {I_MOV16, "I_MOV16"},
    {I_MOV24, "I_MOV24"},
    {I_MOV32, "I_MOV32"},
    {I_MOVX, "I_MOVX"},
    {I_COND, "I_COND"},
    {I_COND8, "I_COND8"},
    {I_COND16, "I_COND16"},
    {I_COND24, "I_COND24"},
    {I_COND32, "I_COND32"},
    {I_CONDX, "I_CONDX"},
    {I_CONDSEP, "I_CONDSEP"},
    {I_IDROM16, "I_IDROM16"},
    {I_IDROM24, "I_IDROM24"},
    {I_IDRAM8, "I_IDRAM8"},
    {I_IDRAM16, "I_IDRAM16"},
    {I_IDSTK, "I_IDSTK"},
    {I_IND8RAM8, "I_IND8RAM8"},
    {I_IND16RAM8, "I_IND16RAM8"},
    {I_IND24RAM8, "I_IND24RAM8"},
    {I_IND32RAM8, "I_IND32RAM8"},
    {I_INDXRAM8, "I_INDXRAM8"},
    {I_IND8RAM16, "I_IND8RAM16"},
    {I_IND16RAM16, "I_IND16RAM16"},
    {I_IND24RAM16, "I_IND24RAM16"},
    {I_IND32RAM16, "I_IND32RAM16"},
    {I_INDXRAM16, "I_INDXRAM16"},
    {I_IND8ROM16, "I_IND8ROM16"},
    {I_IND16ROM16, "I_IND16ROM16"},
    {I_IND24ROM16, "I_IND24ROM16"},
    {I_IND32ROM16, "I_IND32ROM16"},
    {I_INDXROM16, "I_INDXROM16"},
    {I_IND8ROM24, "I_IND8ROM24"},
    {I_IND16ROM24, "I_IND16ROM24"},
    {I_IND24ROM24, "I_IND24ROM24"},
    {I_IND32ROM24, "I_IND32ROM24"},
    {I_INDXROM24, "I_INDXROM24"},
    {I_BITFROM16, "I_BITFROM16"},
    {I_BITFROM24, "I_BITFROM24"},
    {I_BITFRAM8, "I_BITFRAM8"},
    {I_BITFRAM16, "I_BITFRAM16"},
    {I_MEMBERRAM8, "I_MEMBERRAM8"},
    {I_MEMBERRAM16, "I_MEMBERRAM16"},
    {I_MEMBERROM16, "I_MEMBERROM16"},
    {I_MEMBERROM24, "I_MEMBERROM24"},
    {I_BAND8, "I_BAND8"},
    {I_BAND16, "I_BAND16"},
    {I_BAND24, "I_BAND24"},
    {I_BAND32, "I_BAND32"},
    {I_BAND8A, "I_BAND8A"},
    {I_BAND16A, "I_BAND16A"},
    {I_BAND24A, "I_BAND24A"},
    {I_BAND32A, "I_BAND32A"},
    {I_BOR8, "I_BOR8"},
    {I_BOR16, "I_BOR16"},
    {I_BOR24, "I_BOR24"},
    {I_BOR32, "I_BOR32"},
    {I_BOR8A, "I_BOR8A"},
    {I_BOR16A, "I_BOR16A"},
    {I_BOR24A, "I_BOR24A"},
    {I_BOR32A, "I_BOR32A"},
    {I_BXOR8, "I_BXOR8"},
    {I_BXOR16, "I_BXOR16"},
    {I_BXOR24, "I_BXOR24"},
    {I_BXOR32, "I_BXOR32"},
    {I_BXOR8A, "I_BXOR8A"},
    {I_BXOR16A, "I_BXOR16A"},
    {I_BXOR24A, "I_BXOR24A"},
    {I_BXOR32A, "I_BXOR32A"},
    {I_SHR8, "I_SHR8"},
    {I_SHR16, "I_SHR16"},
    {I_SHR24, "I_SHR24"},
    {I_SHR32, "I_SHR32"},
    {I_SHR8A, "I_SHR8A"},
    {I_SHR16A, "I_SHR16A"},
    {I_SHR24A, "I_SHR24A"},
    {I_SHR32A, "I_SHR32A"},
    {I_SHL8, "I_SHL8"},
    {I_SHL16, "I_SHL16"},
    {I_SHL24, "I_SHL24"},
    {I_SHL32, "I_SHL32"},
    {I_SHL8A, "I_SHL8A"},
    {I_SHL16A, "I_SHL16A"},
    {I_SHL24A, "I_SHL24A"},
    {I_SHL32A, "I_SHL32A"},
    {I_COM8, "I_COM8"},
    {I_COM16, "I_COM16"},
    {I_COM24, "I_COM24"},
    {I_COM32, "I_COM32"},
    {I_EQ8, "I_EQ8"},
    {I_EQ16, "I_EQ16"},
    {I_EQ24, "I_EQ24"},
    {I_EQ32, "I_EQ32"},
    {I_EQF, "I_EQF"},
    {I_NE8, "I_NE8"},
    {I_NE16, "I_NE16"},
    {I_NE24, "I_NE24"},
    {I_NE32, "I_NE32"},
    {I_NEF, "I_NEF"},
    {I_GT8S, "I_GT8S"},
    {I_GT16S, "I_GT16S"},
    {I_GT24S, "I_GT24S"},
    {I_GT32S, "I_GT32S"},
    {I_GT8U, "I_GT8U"},
    {I_GT16U, "I_GT16U"},
    {I_GT24U, "I_GT24U"},
    {I_GT32U, "I_GT32U"},
    {I_GTF, "I_GTF"},
    {I_LT8S, "I_LT8S"},
    {I_LT16S, "I_LT16S"},
    {I_LT24S, "I_LT24S"},
    {I_LT32S, "I_LT32S"},
    {I_LT8U, "I_LT8U"},
    {I_LT16U, "I_LT16U"},
    {I_LT24U, "I_LT24U"},
    {I_LT32U, "I_LT32U"},
    {I_LTF, "I_LTF"},
    {I_LTE8S, "I_LTE8S"},
    {I_LTE16S, "I_LTE16S"},
    {I_LTE24S, "I_LTE24S"},
    {I_LTE32S, "I_LTE32S"},
    {I_LTE8U, "I_LTE8U"},
    {I_LTE16U, "I_LTE16U"},
    {I_LTE24U, "I_LTE24U"},
    {I_LTE32U, "I_LTE32U"},
    {I_LTEF, "I_LTEF"},
    {I_GTE8S, "I_GTE8S"},
    {I_GTE16S, "I_GTE16S"},
    {I_GTE24S, "I_GTE24S"},
    {I_GTE32S, "I_GTE32S"},
    {I_GTE8U, "I_GTE8U"},
    {I_GTE16U, "I_GTE16U"},
    {I_GTE24U, "I_GTE24U"},
    {I_GTE32U, "I_GTE32U"},
    {I_GTEF, "I_GTEF"},
    {I_TST8, "I_TST8"},
    {I_TST16, "I_TST16"},
    {I_TST24, "I_TST24"},
    {I_TST32, "I_TST32"},
    {I_TSTF, "I_TSTF"},
    {I_LOR, "I_LOR"},
    {I_LAND, "I_LAND"},
    {I_LNOT, "I_LNOT"},
    {I_JMP, "I_JMP"},
    {I_CALL, "I_CALL"},
    {I_CALL8, "I_CALL8"},
    {I_CALL16, "I_CALL16"},
    {I_CALL24, "I_CALL24"},
    {I_CALL32, "I_CALL32"},
    {I_CALLX, "I_CALLX"},
    {I_SWITCH8, "I_SWITCH8"},
    {I_SWITCH16, "I_SWITCH16"},
    {I_SWITCH24, "I_SWITCH24"},
    {I_SWITCH32, "I_SWITCH32"},
    {I_ARGNOP, "I_ARGNOP"},
    {I_ARG8, "I_ARG8"},
    {I_ARG16, "I_ARG16"},
    {I_ARG24, "I_ARG24"},
    {I_ARG32, "I_ARG32"},
    {I_ARGX, "I_ARGX"},
    {I_C8TO16S, "I_C8TO16S"},
    {I_C8TO16U, "I_C8TO16U"},
    {I_C8TO24S, "I_C8TO24S"},
    {I_C8TO24U, "I_C8TO24U"},
    {I_C8TO32S, "I_C8TO32S"},
    {I_C8TO32U, "I_C8TO32U"},
    {I_C16TO24S, "I_C16TO24S"},
    {I_C16TO24U, "I_C16TO24U"},
    {I_C16TO32S, "I_C16TO32S"},
    {I_C16TO32U, "I_C16TO32U"},
    {I_C24TO32S, "I_C24TO32S"},
    {I_C24TO32U, "I_C24TO32U"},
    {I_C8UTOF, "I_C8UTOF"},
    {I_C8STOF, "I_C8STOF"},
    {I_C16UTOF, "I_C16UTOF"},
    {I_C16STOF, "I_C16STOF"},
    {I_C24UTOF, "I_C24UTOF"},
    {I_C24STOF, "I_C24STOF"},
    {I_C32UTOF, "I_C32UTOF"},
    {I_C32STOF, "I_C32STOF"},
    {I_CFTO8, "I_CFTO8"},
    {I_CFTO16, "I_CFTO16"},
    {I_CFTO24, "I_CFTO24"},
    {I_CFTO32, "I_CFTO32"},
    {I_C16TO8, "I_C16TO8"},
    {I_C24TO8, "I_C24TO8"},
    {I_C32TO8, "I_C32TO8"},
    {I_C24TO16, "I_C24TO16"},
    {I_C32TO16, "I_C32TO16"},
    {I_C32TO24, "I_C32TO24"},
    {I_CNST8, "I_CNST8"},
    {I_CNST16, "I_CNST16"},
    {I_CNST24, "I_CNST24"},
    {I_CNST32, "I_CNST32"},
    {I_CNSTF, "I_CNSTF"},
    {I_INITX, "I_INITX"},
    {I_RIGHT, "I_RIGHT"},
    {I_LEFT, "I_LEFT"},
    {I_BFILE, "I_BFILE"},
    {I_EFILE, "I_EFILE"},
    {I_BBLOCK, "I_BBLOCK"},
    {I_EBLOCK, "I_EBLOCK"},
    {I_PRAGMA, "I_PRAGMA"},
    {I_IF, "I_IF"},
    {I_LABEL, "I_LABEL"},
    {I_GOTO, "I_GOTO"},
    {I_RET, "I_RET"},
    {I_RET8, "I_RET8"},
    {I_RET16, "I_RET16"},
    {I_RET24, "I_RET24"},
    {I_RET32, "I_RET32"},
    {I_RETX, "I_RETX"},
    {I_ASM, "I_ASM"},
    {I_DECL, "I_DECL"},
    {I_BFUNCT, "I_BFUNCT"},
    {I_EFUNCT, "I_EFUNCT"},    {0, nullptr},
};

// Kept apart from the unit's pools, so that releaseLivePcodell leaves the assembly items and their
// texts alone.
LifePool<HInst> sAsmItems;
TextPool sAsmTexts;
// The set owns the text of each kept file name. Its elements do not move when it grows, so the
// c_str pointers stored in nodes and assembly items stay valid until the set is cleared.
std::unordered_set<std::string> sKeptNames;
// Points into sKeptNames, or is null before the first name and after the set is cleared.
const char *sLastKeptName;

// The nodes and list items of the unit under translation and code
// generation. They die together once code generation has consumed the unit,
// or when a fatal diagnostic abandons a phase: both pools go as a whole.
struct UnitPools {
    PhasePool<PcodellNode> nodes;
    PhasePool<PcodellList> items;

    // A node given back keeps its bytes but a null state (forEachMade below
    // reads only that): a statement's nodes go by the ten thousand.
    UnitPools() { nodes.setZeroDisposed(false); }

    ~UnitPools() { releaseAll(); }

    // Runs on request and again from the destructor at exit. The states must go first, because the
    // node pool's release takes away the only pointers to them. List items need no such walk: what
    // they point to is in the node pool.
    void releaseAll()
    {
        // The walk also meets nodes already given back, so it depends on their state being null; a
        // stale pointer here would be freed a second time.
        nodes.forEachMade([](PcodellNode *node) { freeMatcherState(node->state); });
        nodes.release();
        items.release();
    }
};

UnitPools sPools;

PcodellNode *allocNode()
{
    return sPools.nodes.make();
}

// Whichever path is taken must do both halves: free the matcher state, then return the record to
// the pool. A function put in the table's release slot replaces the fallback entirely, so it has
// to do both itself.
void releaseNode(PcodellNode *node)
{
    if (sPcodellVtbl.freeNode != nullptr) {
        sPcodellVtbl.freeNode(node);
    } else {
        freeMatcherState(node->state);
        giveBackPcodellNode(node);
    }
}

} // namespace

namespace {

// The copy of a name that is not the last one kept: out of line, so that
// the frame its set and its string need is not built for every node.
__attribute__((noinline)) const char *keepOtherSourceName(const char *name)
{
    // Catches the same name arriving at a different address, for instance from another buffer,
    // without building a string or searching the set.
    if (sLastKeptName != nullptr && std::strcmp(name, sLastKeptName) == 0)
        return sLastKeptName;
    try {
        // insert hands back the element already there when the name is known, so equal names give
        // the same pointer. The assignment happens only after insert succeeds, so a failed
        // allocation leaves the last name as it was.
        sLastKeptName = sKeptNames.insert(std::string(name)).first->c_str();
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
    return sLastKeptName;
}

} // namespace

const char *keepSourceName(const char *name)
{
    // Most nodes of a unit come from one file, their positions already
    // holding its kept copy: the last name answers at once.
    if (name == sLastKeptName || name == nullptr)
        return name;
    // A different pointer does not yet mean a different name; the slower path compares the text.
    return keepOtherSourceName(name);
}

PcodellNode *newPcodellNode(int opcode, PcodellNode *left, PcodellNode *right, SourcePos pos)
{
    PcodellNode *node = allocNode();
    // The codes run from 100 to 428, so the narrowing to 16 bits loses nothing for a valid opcode.
    node->opcode = static_cast<int16_t>(opcode);
    node->left = left;
    node->right = right;
    node->pos = pos;
    // Replaces the pointer just copied with the position: the caller's file name may be freed
    // before the node is.
    node->pos.file = keepSourceName(pos.file);
    return node;
}

PcodellNode *copyPcodellTree(const PcodellNode *node)
{
    if (node == nullptr)
        return nullptr;
    // Iterative, so that the depth of a tree is bounded by memory only.
    PcodellNode *root = nullptr;
    // Each entry pairs a source node still to be copied with the pointer that has to receive its
    // copy: root for the top node, a kid field of the parent's copy for the others.
    std::vector<std::pair<const PcodellNode *, PcodellNode **>> work;
    try {
        work.emplace_back(node, &root);
        while (!work.empty()) {
            const PcodellNode *source = work.back().first;
            PcodellNode **slot = work.back().second;
            work.pop_back();
            PcodellNode *copy = allocNode();
            *copy = *source;
            // The byte copy brought over the source's kids. Clearing them at once keeps the
            // partial tree well formed: if a later allocation fails, freePcodellTree(root) frees
            // the copies made so far and never reaches the source tree.
            copy->left = copy->right = nullptr;
            // Both belong to the source node; sharing them would free them twice.
            copy->state = nullptr;
            copy->savedTemps = nullptr;
            *slot = copy;
            // Right goes on the stack before left, so the left subtree is copied first. The
            // address of the kid field stays usable because a pool node keeps its place while
            // others are made.
            if (source->right != nullptr)
                work.emplace_back(source->right, &copy->right);
            if (source->left != nullptr)
                work.emplace_back(source->left, &copy->left);
        }
    } catch (const std::bad_alloc &) {
        // The copies made so far are linked from root, so this frees them; root is still null if
        // nothing was copied, which is allowed.
        freePcodellTree(root);
        raiseOutOfMemory();
    } catch (...) {
        // Any other exception passes through to the caller, but the partial copy is freed first
        // since nobody else holds it.
        freePcodellTree(root);
        throw;
    }
    return root;
}

void freePcodellTree(PcodellNode *node)
{
    if (node == nullptr)
        return;
    // Post-order without recursion: a node is released when it comes back to
    // the top of the stack after both of its subtrees.
    struct Pending {
        // The node to release, owned by the tree until then.
        PcodellNode *node;
        // False until the node's kids have been pushed; true means that its next turn on top
        // releases it.
        bool expanded;
    };
    TQ_ASSERT(sPcodellVtbl.freeNode != NULL);
    // Its room is kept from one tree to the next (a unit frees a tree per
    // statement); releasing a node frees no tree.
    static std::vector<Pending> stack;
    // An earlier call left early by an exception may have left entries behind, pointing to nodes
    // that are gone. Clearing drops them but keeps the capacity.
    stack.clear();
    try {
        stack.push_back({node, false});
        while (!stack.empty()) {
            Pending &top = stack.back();
            PcodellNode *current = top.node;
            if (top.expanded) {
                // The entry is popped before the release, which ends the life of the reference
                // top; current is a copy and stays usable.
                stack.pop_back();
                releaseNode(current);
                continue;
            }
            // Must be set before the pushes below, since push_back may move the stack's storage
            // and leave top dangling.
            top.expanded = true;
            // For a root with kids L and R the stack becomes root, R, L. L is released first, then
            // R, and root comes back to the top with its flag set and goes last.
            if (current->right != nullptr)
                stack.push_back({current->right, false});
            if (current->left != nullptr)
                stack.push_back({current->left, false});
        }
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

// Frees only the states; the nodes and their links stay, so the tree can still be read and must
// still be freed by its owner.
void releaseMatcherStates(PcodellNode *tree)
{
    // Without recursion; the order does not matter.
    std::vector<PcodellNode *> stack;
    try {
        if (tree != nullptr)
            stack.push_back(tree);
        while (!stack.empty()) {
            PcodellNode *node = stack.back();
            stack.pop_back();
            freeMatcherState(node->state);
            // The node lives on and will be released later, by its releaser or by the pool's walk.
            // Either would free the state again if the pointer were left.
            node->state = nullptr;
            if (node->right != nullptr)
                stack.push_back(node->right);
            if (node->left != nullptr)
                stack.push_back(node->left);
        }
    } catch (const std::bad_alloc &) {
        raiseOutOfMemory();
    }
}

const char *lookupOpcodeName(int code)
{
    // A linear search that stops at the row without a name before comparing its code, so code 0
    // gives null and not a match. 103 gives "I_PREINC24RAM"; 429, one past the last code, gives
    // null.
    for (const OpcodeName *row = sOpcodeNames; row->name != nullptr; ++row) {
        if (row->code == code)
            return row->name;
    }
    return nullptr;
}

int isPcodellConversion(int code)
{
    // Depends on the conversions having consecutive codes, 373 to 402. I_CFTO8 (393) gives 1,
    // while I_ARGX (372) and I_CNST8 (403) just outside give 0. A new conversion has to be
    // numbered inside this range.
    return code >= I_C8TO16S && code <= I_C32TO24;
}

// The item takes over the tree: freePcodellList frees both. Its null links make it a complete list
// of one, ready to be passed to appendPcodellList on either side.
PcodellList *newPcodellListItem(PcodellNode *tree)
{
    PcodellList *item = sPools.items.make();
    item->tree = tree;
    return item;
}

namespace {

// The last item of the list from `item` on, found from the item's hint (which
// lies in the list: items are only ever linked behind a list's last item,
// and a list is freed whole); the hint is then that last item.
PcodellList *lastItem(PcodellList *item)
{
    // Without a hint the walk starts at the item itself. A hint may be out of date, but it still
    // lies in the list, so following next from it reaches the end.
    PcodellList *last = item->last != nullptr ? item->last : item;
    while (last->next != nullptr)
        last = last->next;
    // Storing the result means that the next call starts here and walks only over what was linked
    // since.
    item->last = last;
    return last;
}

} // namespace

// The item must not be in the list already: linking it behind the last one would close a ring, and
// the search for the end would never finish.
PcodellList *appendPcodellList(PcodellList *list, PcodellList *item)
{
    TQ_ASSERT(list != NULL && item != NULL);
    PcodellList *last = lastItem(list);
    last->next = item;
    item->prev = last;
    // The new end is the end of the appended list, not its first item. With A, B and an appended
    // chain C, D, E, B is linked to C and A's hint becomes E. Hints held by items other than the
    // two heads are not updated, which lastItem allows for.
    list->last = lastItem(item);
    return list;
}

void freePcodellList(PcodellList *list)
{
    while (list != nullptr) {
        // Read before the item goes back to the pool, after which its fields may no longer be
        // used.
        PcodellList *next = list->next;
        // The tree goes before the item, which holds the list's pointer to it.
        freePcodellTree(list->tree);
        sPools.items.giveBack(list);
        list = next;
    }
}

// Copies the mnemonic, so the caller's text may go, but stores the operand pointer as it is: the
// operands have to live as long as the item is read. The caller links the items through next.
HInst *newAsmInst(const char *mnemonic, AsmOperand *operands, SourcePos pos)
{
    HInst *item = sAsmItems.make();
    item->type = INST_HINST;
    item->name = sAsmTexts.copy(mnemonic);
    item->operands = operands;
    item->pos = pos;
    item->pos.file = keepSourceName(pos.file);
    return item;
}

// The unnamed position parameter is ignored. The label's symbol is not set here either; only the
// name is known at this point.
HInst *newAsmLabel(const char *name, SourcePos)
{
    HInst *item = sAsmItems.make();
    item->type = LABEL_HINST;
    item->name = sAsmTexts.copy(name);
    return item;
}

void giveBackPcodellNode(PcodellNode *node)
{
    // A chunk whose nodes are all freed goes at once: the trees reduced so
    // far give their memory to the output code made from them. The node's
    // state is its releaser's to free; the pool's walk must not meet it.
    if (node != nullptr)
        node->state = nullptr;
    // Frees no state and no kids: the caller must have dealt with the state already, and whoever
    // walks the tree returns the kids.
    sPools.nodes.dispose(node);
}

// Ends the unit's trees without visiting them as trees, so it also reaches nodes that no tree or
// list links to. Assembly items and kept names survive it.
void releaseLivePcodell()
{
    sPools.releaseAll();
}

// Counts nodes only; list items still held do not show in the number.
size_t countLivePcodellNodes()
{
    return sPools.nodes.live();
}

// Must come after the last use of a node position or an assembly item, since their file names
// point into the set cleared here.
void releasePcodellRecords()
{
    sAsmItems.clear();
    sAsmTexts.clear();
    sKeptNames.clear();
    // The text it pointed to went with the set. Left in place, it would make the next
    // keepSourceName compare against freed memory, or hand it out as a kept name.
    sLastKeptName = nullptr;
}
