// The optimizer of the output-code list: branch binding and resolution, the
// per-function iteration of passes over basic blocks, and the passes.
//
// The code generator never chooses the encoding of a branch: it appends
// branch pseudo-instructions (OC_BRANCH, OC_BZ .. OC_BNOV) whose target is a
// label symbol, a label record or a signed count of instructions. Binding
// turns every count into a label record before anything moves; resolution,
// after the passes, replaces every pseudo-instruction by the shortest BRA,
// Bcc, inverted Bcc over BRA, GOTO or inverted Bcc over GOTO that reaches its
// target. Both run for every unit, also with the optimizer switched off.
//
// Between binding and resolution the passes see branches only as
// pseudo-instructions. They never delete or rewrite a record whose asmLevel
// is not 0, and a function that contains inline assembly is left as written.
#ifndef OPTDALVO_H
#define OPTDALVO_H

#include <cstdint>

struct OCode;
struct SymtblEntry;

// Resolved forms of a branch pseudo-instruction (`data.branch.form`, with
// BRANCH_UNDECIDED of olayer.h) and the program words each occupies.
enum : uint8_t {
    BRANCH_BRA = 1,         // BRA n (OC_BRANCH only): 1 word
    BRANCH_BCC = 2,         // the conditional branch itself: 1 word
    BRANCH_BCC_BRA = 3,     // inverted Bcc over BRA n: 2 words
    BRANCH_GOTO = 4,        // GOTO label, WORD2 (OC_BRANCH only): 2 words
    BRANCH_BCC_GOTO = 5,    // inverted Bcc over GOTO, WORD2: 3 words
};

// ---- Binding, resolution and navigation --------------------------------

// Numbers every record from `from` to the tail 0, 1, 2 ...
void renumberOCode(OCode *from);
// Gives every branch with a count target a label record of its own, inserted
// at its target. A real branch instruction outside inline assembly is an
// internal assertion.
void bindLiteralBranches(OCode *head);
// The record a count target names: n > 0 the record after the n-th real
// instruction counted forward from the branch (the branch is the first),
// n < 0 the |n|-th real instruction before the branch, n = 0 the branch. A
// walk that leaves the function is an internal assertion.
OCode *findLiteralTarget(OCode *branch);
// Decides the form of every branch pseudo-instruction and rewrites it into
// instructions; afterwards the list holds no pseudo-instruction.
void resolveBranches(OCode *head);
// Program words from the branch to its target (see resolveBranches). A count
// target is the fatal internal error 100.
uint32_t branchDistance(OCode *branch);
// The same while it is below `limit`; otherwise some value from `limit` up
// (the walk stops there).
uint32_t branchDistanceWithin(OCode *branch, uint32_t limit);

// Where control goes when the branch or skip is taken: the target label of a
// pseudo-instruction, the record after the skipped instruction of a skip
// instruction, any other non-instruction record itself.
OCode *sGetBranchTarget(OCode *record);
// The first OC_INST, pseudo-instruction or OC_EFUNCT from the record on.
OCode *sGetRealInstruction(OCode *record);
// The nearest OC_INST or pseudo-instruction before the record in its
// function, or null.
OCode *sGetPrevRealInstruction(OCode *record);

// ---- Basic blocks -------------------------------------------------------

struct BasicBlock;
struct TailMergeMember;
struct TailMergeGroup;

// One end of an edge; an edge from A to B is one record in A's succ list
// naming B and one in B's pred list naming A, each the other's twin (so a
// pass that moves an edge finds the other end without a search of a long
// list).
struct BlockEdge {
    BasicBlock *node;
    BlockEdge *prev;
    BlockEdge *next;
    BlockEdge *twin;
};

// What is known about the bank select register at a point.
enum : uint32_t {
    BANK_SYMBOL_KNOWN = 0x1,    // BSR selects the bank of `symbol`
    BANK_SECTION_KNOWN = 0x2,   // BSR selects the bank of the variables of `section`
    BANK_NUMBER_KNOWN = 0x4,    // BSR holds `bank`
};
struct BankState {
    uint32_t flags;
    SymtblEntry *symbol;
    const char *section;    // not owned
    int32_t bank;
    // With `symbol` when it may span banks (spansBanks): BSR selects the
    // bank of symbol + offset, and no other address of it is known; 0 for
    // any other symbol.
    int32_t offset;
};

// What is known about WREG at a point.
enum : uint32_t {
    WREG_VALUE_KNOWN = 0x1,
};
struct WregState {
    uint32_t flags;
    int32_t value;
};

// A maximal straight run of records of one function.
struct BasicBlock {
    OCode *bblock;      // first record
    OCode *eblock;      // last record
    int32_t keep;       // 1: never removed as unreachable
    BlockEdge *succ;
    BlockEdge *pred;
    BankState bankIn;   // bank and WREG tracking
    BankState bankOut;
    uint8_t visited;    // bit 0: processed by the tracking pass
    WregState wregIn;
    WregState wregOut;
    BasicBlock *next;   // blocks in ascending seq of bblock
    BasicBlock *prev;
    // Tail merging's place of the block in the order of the blocks, its
    // record among the partners and the group of the blocks that continue
    // alone at it (mergeAllTails only; null when it has none), and where a
    // walk back from mergeRunFrom over records that are neither
    // instructions nor inline assembly stopped (null: not walked yet).
    int64_t mergeOrder;
    TailMergeMember *mergeMember;
    TailMergeGroup *mergeGroup;
    OCode *mergeRunFrom;
    OCode *mergeRunStop;
    // Unreachable-code removal's count of the edges that reach the block
    // (-1: it would go); meaningless outside that pass.
    int32_t reachingEdges;
};

// Block and edge records, zero-filled, from pools that serve a freed record
// to the next one made (the graph is built again and again). Freeing a block
// frees the record alone, not its edges.
BasicBlock *allocBasicBlock();
void freeBasicBlockRecord(BasicBlock *block);
BlockEdge *allocBlockEdge();
void freeBlockEdge(BlockEdge *edge);

// The block graph of the function from bfunct to efunct (both included; the
// last block ends with efunct), in ascending seq of the records: when the
// records are not (one was inserted since the last numbering, or moved),
// the function is numbered again first (renumberFunction).
BasicBlock *buildBasicBlocks(OCode *bfunct, OCode *efunct);
void freeBasicBlocks(BasicBlock *blocks);
// A new zeroed block linked into the list of `blocks` (null: a list of its
// own) in ascending seq of its first record; null when a block with that
// first record exists already. The list's first block must start at the
// lowest seq (a function's first block starts at its OC_BFUNCT).
BasicBlock *newBasicBlock(BasicBlock *blocks, OCode *first);
// An edge from one block to another, in front of both lists.
void addBlockEdge(BasicBlock *from, BasicBlock *to);
// Takes one end of an edge out of its list and frees it (not its twin).
void unlinkBlockEdge(BlockEdge *&list, BlockEdge *edge);
// Unlinks and frees the record unless its asmLevel is not 0.
void removeRecord(OCode *record);

int isTransferInst(const OCode *record);
int isSkipInst(const OCode *record);
int isConditionalInst(const OCode *record);
int isUnconditionalBranchInst(const OCode *record);
int isReturnInst(const OCode *record);

// ---- The driver and the passes -----------------------------------------

// The optimize entry of the code generator: varlocate placements, binding,
// up to 10 iterations per function when the optimizer is on, resolution.
// Returns the head.
OCode *optimizeOCode(OCode *head);

struct OptFunction {
    OCode *bfunct;
    OCode *efunct;
};
// The first function of the list, or the one after the cursor's: 0 when
// found, -1 when there is none.
int optFirstFunction(OptFunction *cursor, OCode *head);
int optNextFunction(OptFunction *cursor);
// One iteration over a function; the number of changes made. *modified,
// when given, tells whether a pass changed a record (a pass may count a
// change that changes none: an unreachable block that holds no instruction
// is "removed" every time).
int optimizeFunction(OCode *bfunct, OCode *efunct, bool *modified = nullptr);

// Each returns 1 when it changed something.
// Chaining sweeps over the branches until a sweep changes nothing, so a
// second call right after one finds nothing to chain.
int chainBranches(OCode *bfunct, OCode *efunct);
// Whether the changes that bank tracking and tail merging make can give
// chaining work where it found none. The watch is cleared; the passes tell
// it of each record they removed (by the record now after the place) and
// of each branch they sent to a new label; it marks the change when a
// branch may now reach a branch at its target or the next word (the rules
// chaining applies), which it judges from the records around the place.
void clearChainingWatch();
void noteRemovedBefore(const OCode *next);
void noteRetargeted(const OCode *branch);
bool chainingMayFindWork();
// Never reports a change to the iteration's count; returns the rewrites it
// made, by which the driver knows whether the block graph still stands.
int peepholeBlock(BasicBlock *block);
// Adds the records it removed to *recordsRemoved when that is given.
int removeUnreachableBlocks(BasicBlock *blocks, int *recordsRemoved = nullptr);
// How many calls of removeUnreachableBlocks in a row would remove a block
// before one removes none, when those calls would remove no record (the
// blocks hold no instruction but those of inline assembly); -1 when they
// would remove a record. Changes nothing.
int unreachableRoundsWithoutRecords(BasicBlock *blocks);
// Takes the block out of the graph and frees it; its instructions go (not
// those of inline assembly). Returns the number of records removed.
int removeBlock(BasicBlock *block);
// Returns the number of calls it rewrote.
int tailCallToGoto(BasicBlock *block);

// ---- Bank and WREG tracking (step 10 of an iteration) -------------------

// The pass over a function's graph: from empty states, every block once; at
// banking level 2 the bank states flow to successors and blocks are walked
// again until nothing flows. It drops a MOVLB of the bank already selected
// (banking level 1 and 2), a MOVLW of the value W holds (with WREG tracking)
// and shortens a MOVFF to or from WREG whose other operand lies in the
// selected bank into a banked MOVF or MOVWF. Returns the number of records
// it removed or rewrote. *settled, when given, tells that a run over the
// records it left would find nothing: every MOVLB it dropped left the state
// as it was (the walks of such a run meet the same states without the
// dropped records, and the redundant records they meet are those this run
// had to keep), and the states settled within the bound on the sweeps.
int trackBanks(BasicBlock *blocks, bool *settled = nullptr);
// True when trackBanks would rewrite nothing in the graph (so a run would
// leave it settled); false when it may rewrite something. A walk of the
// records alone, without the states' flow: each field of a bank state comes
// from one MOVLB of the function, so an operand that no MOVLB's own state
// shows selected is never found selected.
bool trackingFindsNothing(BasicBlock *blocks);
// Walks the block from its entry states; 1 when the known bits of an exit
// state changed.
int trackBlock(BasicBlock *block);
// Gives each successor the block's exit bank state: always when the block is
// its only predecessor, else when every other predecessor leaves the same
// bank selected. 1 when a successor got it.
int propagateBankState(BasicBlock *block);
// 1 when the state shows that BSR selects the bank of the variable (a RAM
// variable: anything else is an internal assertion) at that offset: for a
// variable that may span banks, only a MOVLB of that very address tells.
int isBankSelected(const SymtblEntry *sym, const BankState &state, int32_t offset = 0);
// 1 when the state holds a bank number equal to the literal's low 8 bits.
int isBankLiteralSelected(int32_t literal, const BankState &state);
// 1 for an instruction that may change W.
int changesWreg(const OCode *record);

// ---- Objects that may span banks (optspanning.cpp) ----------------------

// Marks PLACE_SPANS_BANKS on the variables that may span banks: those of a
// data section of the unit larger than a bank (or absolute and crossing a
// bank's end), and those an instruction names whose own type is larger than
// a bank or an array of unknown size.
void markBankSpanningObjects(OCode *head);
// The variable carries PLACE_SPANS_BANKS: no two of its addresses are taken
// to lie in one bank.
bool spansBanks(const SymtblEntry *sym);
// Gives every banked access to such a variable, outside inline assembly, a
// MOVLB of its own address unless the last MOVLB before it on every way there
// selects that very address; the number of accesses that got one. Runs on
// bound branches, before the passes, also with the optimizer off.
int selectSpanningBanks(OCode *head);

// ---- Straightening and tail merging (steps 11 and 12) ------------------

// 0 when the two real instructions are equal: the same opcode and operands
// (the operands the instruction takes), or branch pseudo-instructions of one
// kind with the same target.
int compareInstructions(OCode *oc1, OCode *oc2);
// Moves each block that only an unconditional branch reaches, and that ends
// with one itself, in place of that branch, the first such block in the
// order of the blocks first, again and again; returns the number of moves,
// with the graph updated.
int straightenCode(BasicBlock *blocks);
// Removes the common tail of one pair of blocks with the same single
// successor from one of them, whose branch then goes to a new label before
// the other's; 1 after a merge (the graph is stale then: rebuild it).
int mergeTails(BasicBlock *blocks);
// Every merge of the function's tails, the same as mergeTails again and
// again with the function renumbered and its graph built anew after each
// merge, in time near linear in the blocks. Returns the number of merges;
// after one, the function is renumbered and *blocks is its graph as a new
// build would make it (up to the order of each block's edges).
int mergeAllTails(BasicBlock **blocks, OCode *bfunct, OCode *efunct);
// Numbers the function's records on from the seq of its OC_BFUNCT.
void renumberFunction(OCode *bfunct, OCode *efunct);

// The target registers the rewrites name. The code generator sets them when
// it declares its target symbols; while one is null the rewrites that need
// it do not apply.
struct OptRegisters {
    SymtblEntry *wreg;
    SymtblEntry *postdec1;
    SymtblEntry *preinc1;
    SymtblEntry *indf1;
};
void setOptRegisters(const OptRegisters &registers);
const OptRegisters &getOptRegisters();

#endif
