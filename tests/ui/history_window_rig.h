#pragma once
// An account on disk for the History window: the sample period as the active personal file
// and one backup, whose span crosses a month's end; and the bars of the window's charts.

#include <QAbstractBarSeries>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <string>
#include <vector>

#include "core/ports/app_usage_store.h"
#include "core/store/profile_record.h"
#include "find_widget.h"
#include "platform/sqlite/sqlite_app_usage_store.h"
#include "sample_period.h"
#include "temp_folder.h"

namespace kestro::test {

inline std::string recordBytes(const std::vector<ProfileRecord>& records) {
    std::string bytes;
    for (const ProfileRecord& r : records) {
        const RecordBytes encoded = encodeRecord(r);
        bytes.append(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    }
    return bytes;
}

// `folder` with its trailing separator: "home.kst" and its backup "home/1.kst".
inline void writeHistoryAccount(const std::string& folder) {
    std::filesystem::create_directories(folder + "home");
    writeFile(folder + "home.kst", recordBytes(sample::samplePeriod()));
    // 23:00 to 01:00 across the month's end: 7200 s by the summary, half on each day.
    writeFile(folder + "home/1.kst",
              recordBytes({makeHeaderRecord("2024/10/05", "2024/11/05", 5, 4),
                           makeSpanRecord(100, 20, "2024/10/31, 11:00:00 pm",
                                          "2024/11/01, 01:00:00 am", 120)}));
}

// Reads the usage per application kept in a real SQLite file, as the program does.
inline AppUsageStoreOpener keptAppUsageReader() {
    return [](const std::string& path) -> std::unique_ptr<AppUsageStore> {
        return std::make_unique<sqlite::SqliteAppUsageStore>(path, sqlite::OpenMode::ReadOnly);
    };
}

// The bar set named `set` ("bsDownloaded", "bsUploaded", "bsOnline") of the chart view named
// `view`; null when there is none.
inline QBarSet* barSetOf(const QObject& window, const char* view, const char* set) {
    QChart* chart = child<QChartView>(window, view)->chart();
    for (QAbstractSeries* series : chart->series()) {
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            for (QBarSet* barSet : bars->barSets()) {
                if (barSet->objectName() == QLatin1String(set)) {
                    return barSet;
                }
            }
        }
    }
    return nullptr;
}

// The categories of the chart view named `view`, along whichever axis holds them.
inline QStringList categoriesOf(const QObject& window, const char* view) {
    for (QAbstractAxis* axis : child<QChartView>(window, view)->chart()->axes()) {
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) {
            return categories->categories();
        }
    }
    return {};
}

}  // namespace kestro::test
