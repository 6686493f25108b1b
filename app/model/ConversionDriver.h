// Converts the file of one list entry to another SMF format: in place with a backup for formats 0
// and 1, into new song files under a confirmed prefix for format 2.
#pragma once

#include <string>

#include "app/model/ConversionOutcome.h"
#include "app/model/ConverterCalls.h"
#include "app/model/FileSystem.h"
#include "app/model/MidiFileList.h"
#include "app/model/UserPrompts.h"

class ConversionDriver {
public:
    ConversionDriver(MidiFileList& list, UserPrompts& prompts);
    // files: where backups are made, tested and removed; tests hand in one that can refuse.
    ConversionDriver(MidiFileList& list, UserPrompts& prompts, FileSystem& files);
    ConversionDriver(const ConversionDriver&) = delete;
    ConversionDriver& operator=(const ConversionDriver&) = delete;

    // Reads the entry's file in full (a failure marks it 255), converts it, stores its new code.
    // Does not tell the views: the command that converts rebuilds its own view.
    ConversionOutcome ConvertEntry(int index, int target);
    // Does nothing (Skipped) unless source and target differ and both are 0, 1 or 2.
    ConversionOutcome ConvertFile(std::string path, int source, int target);
    // What ConvertEntry would do, writing nothing: the same checks, questions and messages, the
    // backup name it would take and the files it would write; Converted means "would convert".
    ConversionOutcome PlanEntry(int index, int target);

    // On by default: every converted file is read back and compared with its source before it is
    // kept; a mismatch restores the backup (or removes the song file) and fails the conversion.
    void SetVerification(bool on) { m_verify = on; }
    // The converter entries to call; the compiled-in ones by default.
    void UseConverters(const DriverConverters& converters) { m_converters = converters; }

private:
    void ConvertInPlace(const std::string& path, int source, int target, ConversionOutcome& outcome);
    void ConvertSongs(const std::string& path, int target, ConversionOutcome& outcome);
    bool RunInPlaceRoute(const std::string& input, const std::string& output, int source, int target);
    bool SplitIntoFormat1(const std::string& path, const std::string& prefix, int songCount);
    // The first song file that does not match its song, each such file removed; empty when all match.
    std::string VerifySongs(const std::string& path, const std::string& prefix, int songCount, int target);
    bool MayWriteSongFiles(const std::string& path, const std::string& prefix, int songCount,
                           ConversionOutcome& outcome);
    // Shows the message, with the reason on a line of its own when one is known, and records it as
    // the reason the outcome failed.
    void Fail(ConversionOutcome& outcome, int stringId, const std::string& first, const std::string& second = "",
              const std::string& reason = "");

    MidiFileList& m_list;
    UserPrompts& m_prompts;
    DiskFileSystem m_disk;
    FileSystem& m_files;
    DriverConverters m_converters;
    bool m_verify = true;
    std::string m_console;    // what the converters of the conversion under way have printed
    bool m_planOnly = false;  // set by PlanEntry: every step up to the first write, then stop
};
