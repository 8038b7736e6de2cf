/*
 * Renders ExportFigures as Prometheus exposition text and prepares two of its inputs.
 * prometheusText feeds one Exposition through the period, cap and application writers, in that
 * order. Each writer opens a gauge family with its help and type lines, then adds samples that all
 * carry the machine label. largestApplications folds daily rows into per-application totals plus
 * an "other" row. periodBounds turns the stored dates into epoch seconds.
 */
#include "core/export/prometheus_text.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <map>

namespace kestro {

namespace {

constexpr std::string_view kPrefix = "qor_kestro_";

// A label value with its backslashes, double quotes and line breaks escaped.
std::string labelValue(std::string_view text) {
    std::string out;
    for (const char c : text) {
        // Each character is looked at once, so a name a"b becomes a\"b and the backslash added for
        // it is not escaped again.
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string number(std::uint64_t value) {
    return std::to_string(value);
}

std::string number(std::int64_t value) {
    return std::to_string(value);
}

// The shortest text that reads back as the same double.
std::string number(double value) {
    std::array<char, 32> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), value);
    // to_chars without a precision gives the shortest round-trip form, so 0.5 gives "0.5". The
    // text "NaN" appears only if the buffer is too small.
    return error == std::errc{} ? std::string(text.data(), end) : std::string("NaN");
}

// Accumulates the text. family must come before sample, since each sample uses the name the last
// family set; the machine's label value is escaped once, in the constructor.
class Exposition {
  public:
    explicit Exposition(std::string machine) : machine_(labelValue(machine)) {}

    void family(std::string_view name, std::string_view help) {
        name_ = std::string(kPrefix) + std::string(name);
        text_ += "# HELP " + name_ + " " + std::string(help) + "\n";
        text_ += "# TYPE " + name_ + " gauge\n";
    }
    // A sample of the current family, with one more label when `label` is given.
    void sample(const std::string& value, std::string_view label = {},
                std::string_view labelText = {}) {
        // With machine "pc" after family("span_open"), sample("1") gives
        // qor_kestro_span_open{machine="pc"} 1.
        text_ += name_ + "{machine=\"" + machine_ + "\"";
        if (!label.empty()) {
            text_ += "," + std::string(label) + "=\"" + labelValue(labelText) + "\"";
        }
        text_ += "} " + value + "\n";
    }
    std::string take() { return std::move(text_); }

  private:
    std::string machine_;
    std::string name_;
    std::string text_;
};

// The cap's name in a label's form: "Online time" gives "online_time".
std::string capLabel(CapKind kind) {
    std::string label(capName(kind));
    for (char& c : label) {
        // Characters go to tolower through unsigned char, since tolower of a negative char is
        // undefined.
        c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return label;
}

void writePeriod(Exposition& out, const ExportFigures& figures) {
    out.family("period_downloaded_bytes", "Bytes downloaded in the active billing period.");
    out.sample(number(figures.period.downloaded));
    out.family("period_uploaded_bytes", "Bytes uploaded in the active billing period.");
    out.sample(number(figures.period.uploaded));
    out.family("period_online_seconds", "Time online in the active billing period.");
    // A negative online time is exported as 0.
    out.sample(number(std::max<std::int64_t>(figures.period.seconds, 0)));
    // Bounds and the span flag are optional, and a family is written only when its value is known.
    // A report that reads only the file therefore leaves span_open out.
    if (figures.bounds.start) {
        out.family("period_start_timestamp_seconds",
                   "Start of the active billing period (midnight of its first day).");
        out.sample(number(*figures.bounds.start));
    }
    if (figures.bounds.end) {
        out.family("period_end_timestamp_seconds",
                   "End of the active billing period (midnight after its last day).");
        out.sample(number(*figures.bounds.end));
    }
    if (figures.spanOpen) {
        out.family("span_open", "1 while an online span is open, else 0.");
        out.sample(*figures.spanOpen ? "1" : "0");
    }
}

void writeCaps(Exposition& out, const std::vector<ExportedCap>& caps) {
    // Tells whether any cap is a byte cap (true) or a time cap (false), so a family's help and
    // type lines are written only when the family gets a sample.
    const auto anyOf = [&](bool bytes) {
        return std::any_of(caps.begin(), caps.end(),
                           [&](const ExportedCap& c) { return isByteCap(c.kind) == bytes; });
    };
    if (anyOf(true)) {
        out.family("cap_limit_bytes", "Byte cap of the billing period.");
        for (const ExportedCap& cap : caps) {
            if (isByteCap(cap.kind)) {
                out.sample(number(cap.limit), "cap", capLabel(cap.kind));
            }
        }
    }
    if (anyOf(false)) {
        out.family("cap_limit_seconds", "Online-time cap of the billing period.");
        for (const ExportedCap& cap : caps) {
            if (!isByteCap(cap.kind)) {
                out.sample(number(cap.limit), "cap", capLabel(cap.kind));
            }
        }
    }
    if (!caps.empty()) {
        out.family("cap_used_ratio", "Used share of the cap in the billing period (1 = reached).");
        for (const ExportedCap& cap : caps) {
            // A zero limit gives a ratio of 0. Otherwise the ratio is used over limit, so 150 used
            // of a 100 limit gives 1.5, which is above 1 once the cap is passed.
            const double ratio =
                cap.limit == 0 ? 0.0
                               : static_cast<double>(cap.used) / static_cast<double>(cap.limit);
            out.sample(number(ratio), "cap", capLabel(cap.kind));
        }
    }
}

void writeApplications(Exposition& out, const std::vector<ExportedApplication>& applications) {
    // With no applications kept, neither application family appears.
    if (applications.empty()) {
        return;
    }
    out.family("application_downloaded_bytes",
               "Bytes an application downloaded over TCP in the billing period.");
    for (const ExportedApplication& app : applications) {
        out.sample(number(app.downloaded), "application", app.name);
    }
    out.family("application_uploaded_bytes",
               "Bytes an application uploaded over TCP in the billing period.");
    for (const ExportedApplication& app : applications) {
        out.sample(number(app.uploaded), "application", app.name);
    }
}

std::optional<std::int64_t> midnightOf(std::string_view date, const TimeZone& zone) {
    const std::optional<std::chrono::sys_days> day = calendarDayOf(date);
    // A date that does not parse leaves that bound empty.
    if (!day) {
        return std::nullopt;
    }
    const std::chrono::year_month_day ymd(*day);
    // Asks the zone for the epoch seconds of 00:00:00 local time on that day.
    return zone.epochSecondsOf({static_cast<int>(ymd.year()),
                                static_cast<int>(unsigned(ymd.month())),
                                static_cast<int>(unsigned(ymd.day())), 0, 0, 0});
}

}  // namespace

std::vector<ExportedApplication> largestApplications(std::span<const AppDayUsage> days,
                                                     std::size_t count) {
    std::map<std::string, ExportedApplication> summed;
    for (const AppDayUsage& row : days) {
        // The map sums every row of one name into one entry and keeps the names sorted.
        ExportedApplication& app = summed[row.key.application];
        app.name = row.key.application;
        app.downloaded += row.traffic.downloaded;
        app.uploaded += row.traffic.uploaded;
    }
    std::vector<ExportedApplication> named;
    ExportedApplication rest{std::string(kOtherApplications), 0, 0};
    for (auto& [name, app] : summed) {
        // Rows already named "other" join the rest rather than competing for a place.
        if (name == kOtherApplications) {
            rest.downloaded += app.downloaded;
            rest.uploaded += app.uploaded;
        } else {
            named.push_back(std::move(app));
        }
    }
    // By bytes, most first; the map gave them by name, which the stable sort keeps among equals.
    std::stable_sort(named.begin(), named.end(), [](const auto& a, const auto& b) {
        return a.downloaded + a.uploaded > b.downloaded + b.uploaded;
    });
    // Applications beyond the first count fold into the rest. With count 2 and totals b 10, a 5, c
    // 3, the result is b, a, then other holding c's 3.
    for (std::size_t i = count; i < named.size(); ++i) {
        rest.downloaded += named[i].downloaded;
        rest.uploaded += named[i].uploaded;
    }
    named.resize(std::min(count, named.size()));
    // The other row is added whenever any row was read, even with zero bytes, and never for an
    // empty input.
    if (!summed.empty()) {
        named.push_back(std::move(rest));
    }
    return named;
}

PeriodBounds periodBounds(std::string_view created, std::string_view rollover,
                          const TimeZone& zone) {
    return {midnightOf(created, zone), midnightOf(rollover, zone)};
}

std::string prometheusText(const ExportFigures& figures) {
    Exposition out(figures.machine);
    writePeriod(out, figures);
    writeCaps(out, figures.caps);
    writeApplications(out, figures.applications);
    return out.take();
}

}  // namespace kestro
