// Outcome encoding: numbers as 4 bytes in host order (both ends are one program on one machine),
// strings as their length and bytes.
#include "app/cli/OutcomeWire.h"

#include <cstdint>
#include <cstring>

namespace {

// Writes an outcome as a flat run of fields without names or tags, and reads it back through a
// cursor that checks the remaining length before each step. The encoder and the decoder must
// therefore list the same fields in the same order. A text "ab" takes six bytes: the number 2,
// then the two characters.
void PutNumber(std::string& out, int32_t value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, const std::string& text)
{
    PutNumber(out, static_cast<int32_t>(text.size()));
    out += text;
}

// Reads forward through bytes it only refers to, so the string must outlive the cursor.
class Cursor {
public:
    explicit Cursor(const std::string& bytes) : m_bytes(bytes) {}

    bool Number(int32_t& value)
    {
        // m_at does not pass the end, so this subtraction cannot wrap around.
        if (m_bytes.size() - m_at < sizeof value)
            return false;
        std::memcpy(&value, m_bytes.data() + m_at, sizeof value);
        m_at += sizeof value;
        return true;
    }
    bool Text(std::string& text)
    {
        int32_t size = 0;
        // A negative length is refused before the cast, which would turn it into a huge size.
        if (!Number(size) || size < 0 || m_bytes.size() - m_at < static_cast<size_t>(size))
            return false;
        text.assign(m_bytes, m_at, static_cast<size_t>(size));
        m_at += static_cast<size_t>(size);
        return true;
    }
    bool AtEnd() const { return m_at == m_bytes.size(); }

private:
    const std::string& m_bytes;
    size_t m_at = 0;
};

}  // namespace

std::string EncodeOutcome(const ConversionOutcome& outcome)
{
    std::string out;
    PutNumber(out, static_cast<int32_t>(outcome.result));
    PutNumber(out, outcome.from);
    PutNumber(out, outcome.to);
    PutNumber(out, outcome.messageId);
    PutText(out, outcome.backup);
    PutText(out, outcome.message);
    PutText(out, outcome.converterOutput);
    PutNumber(out, static_cast<int32_t>(outcome.outputs.size()));
    for (const std::string& output : outcome.outputs)
        PutText(out, output);
    return out;
}

bool DecodeOutcome(const std::string& bytes, ConversionOutcome& outcome)
{
    Cursor in(bytes);
    int32_t result = 0;
    int32_t count = 0;
    if (!in.Number(result) || !in.Number(outcome.from) || !in.Number(outcome.to) || !in.Number(outcome.messageId) ||
        !in.Text(outcome.backup) || !in.Text(outcome.message) || !in.Text(outcome.converterOutput) ||
        !in.Number(count) || count < 0)
        return false;
    // The cast below accepts any number, so the range is checked first; this relies on Converted
    // and Failed being the lowest and highest values of the enumeration.
    if (result < static_cast<int>(ConversionResult::Converted) || result > static_cast<int>(ConversionResult::Failed))
        return false;
    outcome.result = static_cast<ConversionResult>(result);
    outcome.outputs.clear();
    // No space is reserved from count: a number too large for the data fails at the first missing
    // text. On failure the outcome may already be partly filled.
    for (int at = 0; at < count; ++at) {
        std::string output;
        if (!in.Text(output))
            return false;
        outcome.outputs.push_back(std::move(output));
    }
    // Leftover bytes also make the decoding fail.
    return in.AtEnd();
}
