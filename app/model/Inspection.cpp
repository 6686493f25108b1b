// Inspection: the table of the text kinds.
#include "app/model/Inspection.h"

// Pairs the report labels of the text kinds with the Inspection members holding their samples, so
// that callers can loop over them; the table is built on the first call and shared by reference
// afterwards.
const std::vector<TextKind>& TextKinds()
{
    static const std::vector<TextKind> kinds = {
        {"copyright", "copyright", &Inspection::copyrights, true},
        {"texts", "text", &Inspection::texts, true},
        {"markers", "marker", &Inspection::markers, true},
        {"lyrics", "lyric", &Inspection::lyrics, true},
        {"instrument names", "instrument", &Inspection::instruments, true},
        {"cue points", "cue_point", &Inspection::cuePoints, true},
        {"other texts", "other", &Inspection::otherTexts, true},
        {"key signatures", "key_signature", &Inspection::keySignatures, false},
    };
    return kinds;
}
