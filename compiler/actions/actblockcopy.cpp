// Actions of the block copies (actblockcopy.h).
#include "actblockcopy.h"

#include "genblockcopy.h"

namespace {

int32_t bytesOf(const PcodellNode *p) { return widthOf(p, kSizeX); }

CopyTarget pointerTarget(PcodellNode *p) { return copyThroughPointer(kid(p, Kid::LL)->result); }

CopyTarget frameTarget(PcodellNode *p) { return copyIntoFrame(kid(p, Kid::L)->loc.offset); }

}  // namespace

void actCopyAtFsr0ToPointer(PcodellNode *p) { genCopyAtFsr0ThroughStack(pointerTarget(p), bytesOf(p), p->pos); }

void actCopyAtFsr0ToFrame(PcodellNode *p) { genCopyAtFsr0ThroughStack(frameTarget(p), bytesOf(p), p->pos); }

void actCopyFrameToPointer(PcodellNode *p)
{
    genCopyFrameThroughStack(kid(p, Kid::R)->loc.offset, pointerTarget(p), bytesOf(p), p->pos);
}

void actCopyTableToPointer(PcodellNode *p) { genCopyFromTable(pointerTarget(p), bytesOf(p), p->pos); }

void actCopyTableToFrame(PcodellNode *p) { genCopyFromTable(frameTarget(p), bytesOf(p), p->pos); }

void actCopyAtFsr0ToReturn(PcodellNode *p)
{
    genReturnAtFsr0ThroughStack(p->data.stmt.retSize, p->data.stmt.label, p->pos);
}

void actCopyTableToReturn(PcodellNode *p) { genReturnFromTable(p->data.stmt.retSize, p->data.stmt.label, p->pos); }

void actPushFromTable(PcodellNode *p) { genPushFromTable(bytesOf(p), p->pos); }
