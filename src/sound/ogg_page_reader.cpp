/*
 * Cuts Ogg pages and packets out of a caller's memory block with libogg. ReadPacket drains the
 * stream layer first and turns to ReadPage when that has no packet left; ReadPage in turn copies
 * in another chunk only when the sync layer cannot frame a page from what it has. m_Data doubles
 * as the open flag that guards the libogg states. The block is read in place, so it must stay
 * valid until Close.
 */
#include "sound/ogg_page_reader.h"

#include <cstring>

#include "core/diag/log.h"

namespace lk::sound
{
COggPageReader::COggPageReader(uint32_t chunkSize) : m_ChunkSize(chunkSize ? chunkSize : 8192) {}

COggPageReader::~COggPageReader()
{
    Close();
}

void COggPageReader::Open(const uint8_t* data, size_t size, int serial)
{
    Close();
    // m_Offset has 32 bits, so a larger block is refused and the reader stays closed.
    if (!data || size == 0 || size > UINT32_MAX)
        return;
    m_Data = data;
    m_Size = size;
    ogg_stream_init(&m_Stream, serial);
    ogg_sync_init(&m_Sync);
    m_Page = ogg_page{};
    m_Offset = 0;
    m_AdoptSerial = serial == -1;
    m_EndOfData = false;
}

void COggPageReader::Close()
{
    if (!m_Data)
        return;
    ogg_stream_clear(&m_Stream);
    ogg_sync_clear(&m_Sync);
    m_Page = ogg_page{};
    m_Data = nullptr;
    m_Size = 0;
    m_Offset = 0;
}

bool COggPageReader::ReadPage()
{
    if (!m_Data)
        return false;
    for (;;)
    {
        const int result = ogg_sync_pageout(&m_Sync, &m_Page);
        if (result == 1)
            return true;
        if (result < 0)
            continue; // skipped over a gap in the data
        if (m_Offset >= m_Size)
        {
            m_EndOfData = true;
            return false;
        }
        const size_t left = m_Size - m_Offset;
        // The last step is shorter: 20000 bytes in chunks of 8192 go in as 8192, 8192 and 3616.
        const size_t n = left < m_ChunkSize ? left : m_ChunkSize;
        char* buffer = ogg_sync_buffer(&m_Sync, static_cast<long>(n));
        if (!buffer)
        {
            m_EndOfData = true;
            return false;
        }
        std::memcpy(buffer, m_Data + m_Offset, n);
        ogg_sync_wrote(&m_Sync, static_cast<long>(n));
        m_Offset += static_cast<uint32_t>(n);
    }
}

bool COggPageReader::ReadPacket(ogg_packet& packet)
{
    if (!m_Data)
        return false;
    for (;;)
    {
        const int result = ogg_stream_packetout(&m_Stream, &packet);
        if (result == 1)
            return true;
        if (result < 0)
            continue; // a gap in the stream
        if (!ReadPage())
            return false;
        // Resetting drops a packet in assembly, so only a new serial is adopted.
        if (m_AdoptSerial && ogg_page_serialno(&m_Page) != m_Stream.serialno)
            ogg_stream_reset_serialno(&m_Stream, ogg_page_serialno(&m_Page));
        if (ogg_page_serialno(&m_Page) != m_Stream.serialno)
            continue;
        if (ogg_stream_pagein(&m_Stream, &m_Page) != 0)
            LK_LOG("sound", 2, "ogg_stream_pagein failed");
    }
}

bool COggPageReader::SeekToByte(size_t offset)
{
    if (!m_Data || offset > m_Size)
        return false;
    m_Offset = static_cast<uint32_t>(offset);
    // Both layers drop what they hold from the old position. The stream's serial survives the
    // reset, so the same logical stream is read on.
    ogg_sync_reset(&m_Sync);
    ogg_stream_reset(&m_Stream);
    m_EndOfData = false;
    return true;
}
} // namespace lk::sound
