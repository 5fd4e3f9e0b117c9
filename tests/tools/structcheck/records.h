// The structure and union types of structcheck's programs: their members,
// their sizes (no padding: the target's layout, which the host gets with
// pack(1)), the C text of the types on the two sides, initial values and
// the places inside a value (scalar leaves and nested structures).
//
// Three to six types, the first two of 1 to 8 bytes (a quarter of them 1
// byte), the others of 1 to 120 (a third of them 33, 48, 64, 100, 120 or 1
// to 4 bytes), a quarter of them unions. A structure is filled to its size
// with scalars (char, int, short long, long, signed and unsigned), arrays of
// them (not of short long; now and then of one element), earlier types and
// arrays of one to four of them; a union's first member is its bytes
// (unsigned char b[N]), so that its initialiser gives every byte, then one to
// three members of any kind. So an element of one byte at offset 0 (struct
// t0 { unsigned char m0[1]; }, an array of such) comes often.
#ifndef STRUCTCHECK_RECORDS_H
#define STRUCTCHECK_RECORDS_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "choices.h"

namespace structcheck {

// A scalar type: 1, 2, 3 (short long) or 4 bytes, signed or not.
struct Scalar {
    int width = 1;
    bool isSigned = false;
};

// The C type of a scalar for tqcc ("unsigned short long").
std::string targetType(Scalar s);
// The host's type of a scalar of width 1, 2 or 4 ("int16_t"); a 3-byte
// one is a 24-bit bit-field of int32_t or uint32_t on the host.
std::string hostType(Scalar s);

// A member of a structure or union.
struct Member {
    // Records: an array of an earlier type (of one element too).
    enum class Kind { Scalar, Array, Record, Records } kind = Kind::Scalar;
    std::string name;
    Scalar scalar;          // the type, or the element type of an array
    unsigned count = 0;     // the elements of an array (of scalars or of records)
    int record = -1;        // the nested structure or union, or the elements' type
    unsigned size = 0;
};

struct Record {
    std::string tag;        // "t3"
    bool isUnion = false;
    std::vector<Member> members;   // a union's first is "b", its bytes
    unsigned size = 0;
};

// The text of an index of an array of `count` elements: a constant or an
// expression of the program's own below count ("2", "ix2").
using IndexText = std::function<std::string(unsigned count)>;

// A place inside a value: ".m2.m0", ".m1[3]", ".m4[ix1].m0[0]", and the
// type found there.
struct Leaf {
    std::string path;
    Scalar scalar;
};
struct SubRecord {
    std::string path;
    int record = -1;
};

class Records {
public:
    // A new structure or union of exactly `size` bytes (1 to 120); its
    // members may be earlier types. Its index.
    int make(Choices &choose, unsigned size, bool isUnion);

    const Record &operator[](int r) const { return cRecords[static_cast<std::size_t>(r)]; }
    int count() const { return static_cast<int>(cRecords.size()); }

    // "struct t3" or "union t3" (the same on both sides).
    std::string typeName(int r) const;
    // The definitions of every type, in order, for tqcc and for the host.
    std::string targetDefinitions() const;
    std::string hostDefinitions() const;

    // A random scalar place inside a value of the type, each index written
    // by `index`.
    Leaf leaf(Choices &choose, int r, const IndexText &index) const;
    // Every scalar place inside a value of the type that is no element of
    // an array (none when there is none).
    std::vector<Leaf> plainLeaves(int r) const;
    // Every nested structure or union inside a value of the type, at any
    // depth (not the value itself), an element of an array of them at an
    // index written by `index`.
    std::vector<SubRecord> subRecords(int r, const IndexText &index) const;
    // An initialiser of a value of the type from the bytes at `at` of
    // `bytes` (the same text on both sides).
    std::string initializer(int r, const std::vector<std::uint8_t> &bytes, unsigned at) const;

private:
    std::string definition(int r, bool host) const;
    void collect(int r, const std::string &prefix, const IndexText &index, std::vector<SubRecord> &out) const;
    void collectPlain(int r, const std::string &prefix, std::vector<Leaf> &out) const;
    std::string scalarInit(Scalar s, const std::vector<std::uint8_t> &bytes, unsigned at) const;

    std::vector<Record> cRecords;
};

} // namespace structcheck

#endif
