// FileInfo: the table of the text kinds.
#include "app/model/FileInfo.h"

const std::vector<TextKind>& TextKinds()
{
    // The member pointers let one loop over the table reach the samples of any kind. Key
    // signatures are unquoted because the reader builds their names itself instead of copying
    // bytes from the file.
    static const std::vector<TextKind> kinds = {
        {"copyright", "copyright", &FileInfo::copyrights, true},
        {"texts", "text", &FileInfo::texts, true},
        {"markers", "marker", &FileInfo::markers, true},
        {"lyrics", "lyric", &FileInfo::lyrics, true},
        {"instrument names", "instrument", &FileInfo::instruments, true},
        {"cue points", "cue_point", &FileInfo::cuePoints, true},
        {"other texts", "other", &FileInfo::otherTexts, true},
        {"key signatures", "key_signature", &FileInfo::keySignatures, false},
    };
    return kinds;
}
