/*
 * Unpacks a zip archive held in memory with libzip, so tests can look at the name, text and
 * compression method of its entries. Bytes that do not open as an archive give an empty list.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <zip.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace zv::test {

struct XlsxEntry {
    std::string name;
    std::string text;
    zip_uint16_t method = 0;
};

// The entries of an archive in their stored order.
inline std::vector<XlsxEntry> readXlsxEntries(const QByteArray &bytes)
{
    std::vector<XlsxEntry> entries;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer, so the bytes stay the caller's and must live
    // until the archive is closed.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    if (!archive) {
        // The archive takes over the source only when opening succeeds; after a failure it must be
        // freed here.
        if (source)
            zip_source_free(source);
        zip_error_fini(&error);
        return entries;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        XlsxEntry entry{st.name, std::string(static_cast<size_t>(st.size), '\0'), st.comp_method};
        zip_file_t *file = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (file) {
            zip_fread(file, entry.text.data(), st.size);
            zip_fclose(file);
        }
        entries.push_back(std::move(entry));
    }
    zip_close(archive);
    zip_error_fini(&error);
    return entries;
}

} // namespace zv::test
