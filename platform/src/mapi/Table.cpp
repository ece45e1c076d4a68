#include <algorithm>
#include <mutex>

#include "mapi/Objects.h"

namespace plat::mapi {

Table::Table(Snapshot snapshot, Reader reader, std::vector<ULONG> columns, bool allColumns)
    : m_snapshot(std::move(snapshot)), m_reader(std::move(reader)), m_allColumns(allColumns)
{
    m_columns.push_back(ULONG(columns.size()));
    m_columns.insert(m_columns.end(), columns.begin(), columns.end());
}

HRESULT Table::SetColumns(const SPropTagArray *columns, ULONG)
{
    if (!columns)
        return E_INVALIDARG;
    m_columns.assign(1, columns->cValues);
    m_columns.insert(m_columns.end(), columns->aulPropTag, columns->aulPropTag + columns->cValues);
    m_allColumns = false;
    return S_OK;
}

HRESULT Table::QueryRows(LONG rowCount, ULONG, LPSRowSet *rows)
{
    if (!rows || rowCount <= 0)
        return E_INVALIDARG;
    *rows = nullptr;
    if (!m_rows)
        m_rows = m_snapshot();
    std::vector<SRow> found;
    const auto *columns = m_allColumns ? nullptr : reinterpret_cast<const SPropTagArray *>(m_columns.data());
    while (m_next < m_rows->size() && found.size() < size_t(rowCount)) {
        SRow row{};
        HRESULT hr = m_reader((*m_rows)[m_next++], columns, &row.cValues, &row.lpProps);
        if (hr == MAPI_E_NOT_FOUND)
            continue;
        if (FAILED(hr)) {
            for (SRow &done : found)
                MAPIFreeBuffer(done.lpProps);
            return hr;
        }
        found.push_back(row);
    }
    LPVOID buffer = nullptr;
    if (FAILED(MAPIAllocateBuffer(CbNewSRowSet(ULONG(std::max<size_t>(found.size(), 1))), &buffer))) {
        for (SRow &done : found)
            MAPIFreeBuffer(done.lpProps);
        return E_OUTOFMEMORY;
    }
    auto *set = static_cast<LPSRowSet>(buffer);
    set->cRows = ULONG(found.size());
    std::copy(found.begin(), found.end(), set->aRow);
    *rows = set;
    return S_OK;
}

HRESULT Session::GetMsgStoresTable(ULONG, LPMAPITABLE *table)
{
    if (!table)
        return E_INVALIDARG;
    DbPtr db = m_db;
    auto snapshot = [db] {
        std::lock_guard lock(db->Lock());
        std::vector<int64_t> rows;
        for (const StoreRow &store : db->Stores())
            rows.push_back(store.row);
        return rows;
    };
    auto reader = [db](int64_t row, const SPropTagArray *columns, ULONG *count, LPSPropValue *out) {
        auto *store = new StoreObject(db, row);
        HRESULT hr = store->GetProps(columns, MAPI_UNICODE, count, out);
        store->Release();
        return hr;
    };
    *table = new Table(snapshot, reader, {PR_ENTRYID, PR_DISPLAY_NAME}, false);
    return S_OK;
}

HRESULT Session::OpenEntry(ULONG cb, LPENTRYID id, const IID *, ULONG, ULONG *objType, LPUNKNOWN *out)
{
    return OpenEntryOf(m_db, 0, cb, id, objType, out);
}

HRESULT Session::Logoff(ULONG_PTR, ULONG, ULONG)
{
    return S_OK;
}

}  // namespace plat::mapi
