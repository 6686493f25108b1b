// Where a source's conversion writes: the prefix its song files get, and the root of every name
// it may write, for the job queue.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/cli/ConvertSources.h"
#include "app/cli/JobQueue.h"

// The prefix of a format 2 source's song files: the --prefix value, taken relative to the
// source's folder unless it is absolute, or the window's default, the source without its extension.
std::string SongPrefix(const std::string& source, const std::optional<std::string>& prefix);

// The root of each source's names, with each folder spelled one way (symbolic links and "."
// resolved), so two spellings of a folder still count as one. A source of format 0 or 1 writes
// numbered backups when its root.bak exists already or another source has its root.
std::vector<NameRoot> NameRootsOf(const std::vector<ConvertSource>& sources, const std::optional<std::string>& prefix);
