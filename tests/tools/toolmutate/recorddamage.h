// The damage kinds of compile records (recordmap.h): an entry of an
// object's or a library member's record changed, entries appended to an
// object's record, a record appended to the linked executable. Each is
// judged by the record's rules: a change that breaks one must be refused,
// naming the damaged record, by every tool that reads it.
#ifndef TOOLMUTATE_RECORDDAMAGE_H
#define TOOLMUTATE_RECORDDAMAGE_H

#include "damage.h"

namespace toolmutate {

// The text every refusal of a damaged record holds.
extern const char *const kDamagedRecord;

// One entry of a record changed in place: the symbol it names (one of every
// kind, an aux entry, an entry of the record, past the table), its n_type,
// the options, its tag.
bool recordEntry(Mutant &m, Rng &rng);

// One to three entries of any tag appended to an object's record (a record
// begun where the object has none), naming any symbol, with any n_type.
bool recordAppended(Mutant &m, Rng &rng);

// A record appended to the executable, whole or damaged (without its
// ".tqcc" among them): the converters read it as the linker does.
bool executableRecord(Mutant &m, Rng &rng);

} // namespace toolmutate

#endif
