// songsplt on a long file: its songs are track chunks of their own, so they are copied side by
// side, each on a thread, into outputs the caller's thread creates first, in order. The messages and
// percentages the song copies would have printed are told afterwards, in the songs' order, as the
// copy of one song after another prints them. Whatever a song copy would report (a damaged event,
// a failed write) makes the whole side-by-side copy give way, with nothing printed and its outputs
// removed, to the copy of one song after another, which reports it.
#pragma once

#include <cstdint>
#include <optional>

// The result of songsplt on source, copied side by side; none when it gave way (or was not tried).
std::optional<int> SplitSongsSideBySide(const char* source);

// A file under this many bytes is copied one song after another: its threads would not pay for
// themselves (the tests set it lower).
inline int64_t songsSideBySideFrom = 4 * 1024 * 1024;
// The runs whose songs were copied side by side, for the tests.
inline int songsSideBySideRuns = 0;
