// The external collection of peer MIDI files (CADENZOR_TESTDATA_DIR/peer-midi): its folder, and the
// skip of a test that reads it when a clone has no collection beside it.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

inline std::string PeerFilesDir()
{
    return std::string(CADENZOR_TESTDATA_DIR) + "/peer-midi";
}

// Skips the calling test, naming the folder, when the collection is absent.
#define SKIP_WITHOUT_PEER_FILES()                                                                                      \
    if (!std::filesystem::is_directory(PeerFilesDir()))                                                                \
    GTEST_SKIP() << "the peer test files are not there: " << PeerFilesDir()                                            \
                 << " (set CADENZOR_TESTDATA_DIR to the collection's folder)"
