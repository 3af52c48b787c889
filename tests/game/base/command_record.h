/*
 * Builds the bytes of one named command: a header with the record's size, its kind, its name and
 * the argument count, then a fixed-size slot of two text fields for each argument pair.
 */
#pragma once
// A named command record with its argument pairs, as the script data holds it, for tests that make commands.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/misc/little_endian.h"
#include "qe/script_data.h"
#include "qe/script_reader.h"

namespace lk::test
{
inline std::vector<uint8_t> CommandRecord(const char* name,
                                          const std::vector<std::pair<const char*, const char*>>& arguments)
{
    // One slot is reserved even without arguments. The vector zeroes it, and the count at offset
    // 104 still says 0.
    std::vector<uint8_t> record(qe::kNamedCommandHeaderSize +
                                qe::kArgumentSize * std::max<size_t>(arguments.size(), 1));
    lk::misc::PutU32(record.data(), static_cast<uint32_t>(record.size()));
    lk::misc::PutU32(record.data() + 4, qe::kCommandNamed);
    qe::WriteTextField(record.data() + 8, qe::LevelText(name));
    lk::misc::PutU32(record.data() + 104, static_cast<uint32_t>(arguments.size()));
    for (size_t i = 0; i < arguments.size(); ++i)
    {
        // Slots follow the header without gaps, and a pair's second text starts kTextFieldSize
        // bytes after its first.
        uint8_t* at = record.data() + qe::kNamedCommandHeaderSize + qe::kArgumentSize * i;
        qe::WriteTextField(at, qe::LevelText(arguments[i].first));
        qe::WriteTextField(at + qe::kTextFieldSize, qe::LevelText(arguments[i].second));
    }
    return record;
}
} // namespace lk::test
