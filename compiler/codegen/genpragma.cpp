// Pragmas of the unit as output-code records.
#include "genpragma.h"

#include "cerror.h"
#include "coffwriter.h"
#include "olayer.h"
#include "type.h"

void genPragma(const Pragma *pragma, SourcePos pos)
{
    switch (pragma->kind) {
    case PRAGMA_LIST:
        ocAddList(pos);
        break;
    case PRAGMA_NOLIST:
        ocAddNolist(pos);
        break;
    case PRAGMA_SECTION: {
        const uint8_t type = pragma->section.type;
        const char *name = pragma->section.name;
        // Kept as given for a named section, and for a nameless one whose type is neither udata
        // nor idata.
        int32_t access = pragma->section.access;
        if (name == nullptr) {
            name = defaultSectionName(type);
            if (type == SECTION_UDATA || type == SECTION_IDATA)
                access = getDefaultRange(RAM_LOC) == NEAR_RANGE ? 1 : 0;
        }
        ocAddSection(type, name, pragma->section.shared, pragma->section.overlay, access,
                     pragma->section.addressGiven, pragma->section.address, pos);
        break;
    }
    default:
        cerror(100, "pragma of an unknown kind in code generation");
        break;
    }
}
