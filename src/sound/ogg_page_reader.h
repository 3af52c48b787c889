#pragma once
// Feeds an Ogg file held in memory to the Ogg sync layer in fixed steps and hands out its pages and the packets
// of one logical stream.
#include <cstddef>
#include <cstdint>
#include <ogg/ogg.h>

namespace lk::sound
{
class COggPageReader
{
public:
    explicit COggPageReader(uint32_t chunkSize = 8192);
    ~COggPageReader();
    COggPageReader(const COggPageReader&) = delete;
    COggPageReader& operator=(const COggPageReader&) = delete;

    // Serial -1 adopts the serial of the pages read until AdoptSerial(false).
    void Open(const uint8_t* data, size_t size, int serial);
    void Close();
    bool IsOpen() const { return m_Data != nullptr; }
    [[nodiscard]] bool ReadPage();
    [[nodiscard]] bool ReadPacket(ogg_packet& packet);
    // Restarts reading at a byte offset; false without data or beyond its end.
    [[nodiscard]] bool SeekToByte(size_t offset);

    bool IsEndOfData() const { return m_EndOfData; }
    const ogg_page& GetPage() const { return m_Page; }
    int GetSerial() const { return static_cast<int>(m_Stream.serialno); }
    void AdoptSerial(bool adopt) { m_AdoptSerial = adopt; }

private:
    ogg_stream_state m_Stream{};
    ogg_sync_state m_Sync{};
    ogg_page m_Page{};
    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    uint32_t m_Offset = 0;
    bool m_EndOfData = false;
    uint32_t m_ChunkSize;
    bool m_AdoptSerial = false;
};
} // namespace lk::sound
