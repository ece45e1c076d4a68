// IStream over one field of an item: a copy of the field's bytes taken when
// the stream is opened. Writing replaces the value: the first write cuts the
// old bytes at the write position, so a new picture written from the start
// leaves nothing of a longer old one. Commit hands the bytes to the item,
// whose Save keeps them.
#include <cstring>
#include <limits>

#include "pim/ComObject.h"
#include "pim/ItemParts.h"
#include "platform/files.h"

namespace plat::pim {

namespace {

class PropertyStream : public ComObject<IStream> {
public:
    PropertyStream(const ItemRef &item, CEPROPID id, bool writable, std::vector<BYTE> data)
        : ComObject(IID_IStream), m_item(item), m_id(id), m_writable(writable), m_data(std::move(data))
    {
    }

    HRESULT Read(void *buffer, ULONG bytes, ULONG *read) override
    {
        if (!buffer && bytes)
            return STG_E_INVALIDPOINTER;
        size_t left = m_pos < m_data.size() ? m_data.size() - m_pos : 0;
        ULONG n = ULONG(std::min<size_t>(bytes, left));
        if (n)
            std::memcpy(buffer, m_data.data() + m_pos, n);
        m_pos += n;
        if (read)
            *read = n;
        return S_OK;
    }

    HRESULT Write(const void *buffer, ULONG bytes, ULONG *written) override
    {
        if (written)
            *written = 0;
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        if (!buffer && bytes)
            return STG_E_INVALIDPOINTER;
        if (!m_cut) {
            m_data.resize(std::min(m_pos, m_data.size()));
            m_cut = true;
        }
        if (m_data.size() < m_pos + bytes)
            m_data.resize(m_pos + bytes);
        if (bytes)
            std::memcpy(m_data.data() + m_pos, buffer, bytes);
        m_pos += bytes;
        m_changed = true;
        if (written)
            *written = bytes;
        return S_OK;
    }

    HRESULT Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *position) override
    {
        int64_t base = 0;
        if (origin == STREAM_ORIGIN_CUR)
            base = int64_t(m_pos);
        else if (origin == STREAM_ORIGIN_END)
            base = int64_t(m_data.size());
        else if (origin != STREAM_ORIGIN_SET)
            return STG_E_INVALIDFUNCTION;
        int64_t target = base + move.QuadPart;
        if (target < 0 || target > std::numeric_limits<LONG>::max())
            return STG_E_INVALIDFUNCTION;
        m_pos = size_t(target);
        if (position)
            position->QuadPart = ULONGLONG(m_pos);
        return S_OK;
    }

    HRESULT SetSize(ULARGE_INTEGER size) override
    {
        if (!m_writable)
            return STG_E_ACCESSDENIED;
        if (size.QuadPart > ULONGLONG(std::numeric_limits<LONG>::max()))
            return STG_E_MEDIUMFULL;
        m_data.resize(size_t(size.QuadPart));
        m_cut = true;
        m_changed = true;
        return S_OK;
    }

    HRESULT Commit(DWORD) override
    {
        if (m_changed)
            m_item.Core().ReplaceField(m_id, m_data);
        m_changed = false;
        return S_OK;
    }

    HRESULT Stat(STATSTG *stat, DWORD) override
    {
        if (!stat)
            return STG_E_INVALIDPOINTER;
        std::memset(stat, 0, sizeof *stat);
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = m_data.size();
        stat->grfMode = m_writable ? STGM_READWRITE : STGM_READ;
        return S_OK;
    }

protected:
    bool Answers(REFIID iid) const override { return iid == IID_ISequentialStream || ComObject::Answers(iid); }

private:
    ItemRef m_item;
    CEPROPID m_id;
    bool m_writable;
    std::vector<BYTE> m_data;
    size_t m_pos = 0;
    bool m_cut = false;      // the old bytes after the first write are gone
    bool m_changed = false;  // written since opened or last committed
};

}  // namespace

HRESULT NewPropertyStream(const ItemRef &item, CEPROPID id, DWORD access, IStream **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (access != GENERIC_READ && access != (GENERIC_READ | GENERIC_WRITE))
        return E_INVALIDARG;
    std::vector<BYTE> bytes;
    if (!item.Core().FieldBytes(id, &bytes))
        return E_INVALIDARG;
    *out = new PropertyStream(item, id, access != GENERIC_READ, std::move(bytes));
    return S_OK;
}

}  // namespace plat::pim
