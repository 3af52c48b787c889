#include "core/misc/byte_scan.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace
{

using lk::misc::ByteFinder;
using lk::misc::ByteSet;

// The wide scans must stop where the bytewise one does, for every start and end (both alignments of the 8- and
// 16-byte steps and every tail length), and never load outside [start, end): each case gets a heap block of
// its exact size, so that the sanitizer sees any load past it.
TEST(ByteScan, WideScansAgreeWithTheBytewiseOne)
{
    const char alphabet[] = {'<',    '>',    '&',    '"',    '\'',
                             'a',    'Z',    '0',    '9',    '_',
                             ' ',    '-',    '/',    '`',    '@',
                             '[',    '{',    ':',    '\0',   '\x7F',
                             '\x80', '\xC3', '\xFF', '\x01', '\x26' ^ '\x80'};
    const ByteSet sets[] = {{'<', '&', false}, {'"', '&', true}, {'\'', '&', true}, {'>', '>', false}};
    std::mt19937 random(7);
    for (int round = 0; round < 40; ++round)
    {
        const size_t size = 1 + random() % 80;
        std::unique_ptr<char[]> text(new char[size]);
        // Sparse matches make long runs; dense ones test the first hit inside a word or vector.
        const unsigned plain = round % 2 == 0 ? 8 : 1;
        for (size_t i = 0; i < size; ++i)
            text[i] = random() % (plain + 1) != 0 ? 'a' : alphabet[random() % sizeof(alphabet)];
        for (size_t from = 0; from <= size; ++from)
        {
            for (size_t to = from; to <= size; ++to)
            {
                std::unique_ptr<char[]> copy(new char[to - from]);
                std::copy(text.get() + from, text.get() + to, copy.get());
                const char* const begin = copy.get();
                const char* const end = begin + (to - from);
                for (const ByteSet& set : sets)
                {
                    const char* const expected = lk::misc::FindAnyBytewise(begin, end, set);
                    ASSERT_EQ(ByteFinder(set).Find(begin, end), expected) << round << " " << from << " " << to;
                    ASSERT_EQ(lk::misc::FindAnyWordwise(begin, end, set), expected) << round << " " << from;
                }
                ASSERT_EQ(lk::misc::FindNonWord(begin, end), lk::misc::FindNonWordBytewise(begin, end)) << round;
            }
        }
    }
}

TEST(ByteScan, WordBytes)
{
    for (int c = 0; c < 256; ++c)
    {
        const bool word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
        const char byte = static_cast<char>(c);
        EXPECT_EQ(lk::misc::IsWordByte(byte), word) << c;
        // A long run of the byte, so that the vector path classifies it.
        const std::string run(20, byte);
        EXPECT_EQ(lk::misc::FindNonWord(run.data(), run.data() + run.size()), run.data() + (word ? run.size() : 0))
            << c;
    }
}

} // namespace
