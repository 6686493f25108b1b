// A conversion outcome as bytes, for the pipe from a worker process to the command.
#pragma once

#include <string>

#include "app/model/ConversionOutcome.h"

std::string EncodeOutcome(const ConversionOutcome& outcome);
// False when the bytes are not a whole outcome.
bool DecodeOutcome(const std::string& bytes, ConversionOutcome& outcome);
