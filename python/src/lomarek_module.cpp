// The compiled half of the lomarek package: tables, conversions, loads,
// checks and curve samples on the same core functions as the window and
// lomarek-convert. Each topic registers its own functions (Bind...), so that
// a new one (models read by column, ensembles) is one more Bind call.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "lomarek/byte_source.h"
#include "lomarek/conversion.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/ensemble.h"
#include "lomarek/model_table.h"
#include "lomarek/spline.h"
#include "lomarek/table_check.h"

namespace py = pybind11;

namespace {

using lomarek::Interpolation;
using lomarek::Outside;
using lomarek::ValueConverter;

using Column = py::array_t<double, py::array::c_style>;

// Rejection flags are gathered per chunk, so that memory beyond the output
// does not grow with the input.
constexpr std::size_t kChunk = 1 << 14;

// The tie points, owned and never changed, with the converters built from
// them so far: their indexes cost O(n log n) to build and are reused.
class Table {
public:
    Table(std::vector<double> depths, std::vector<double> ages, lomarek::SourceOrder order)
        : m_depths(std::move(depths)), m_ages(std::move(ages)), m_order(order)
    {
    }

    std::uint32_t size() const { return static_cast<std::uint32_t>(m_depths.size()); }
    const std::vector<double>& depths() const { return m_depths; }
    const std::vector<double>& ages() const { return m_ages; }

    lomarek::DepthAgeTable Rows() const
    {
        lomarek::DepthAgeTable rows;
        rows.m_bTableLoaded = true;
        rows.m_depths = m_depths;
        rows.m_ages = m_ages;
        rows.m_nPoints = size();
        return rows;
    }

    // Built under the interpreter lock, so that threads never race to build one.
    const ValueConverter& Converter(bool toAge, Interpolation method, Outside outside)
    {
        const std::size_t slot = (toAge ? 4 : 0) + (method == Interpolation::Spline ? 2 : 0) +
                                 (outside == Outside::Extend ? 1 : 0);
        if (!m_converters[slot]) {
            const double* X = toAge ? m_depths.data() : m_ages.data();
            const double* Y = toAge ? m_ages.data() : m_depths.data();
            m_converters[slot] = std::make_unique<ValueConverter>(method, X, Y, size(), outside, m_order);
        }
        return *m_converters[slot];
    }

private:
    std::vector<double> m_depths;
    std::vector<double> m_ages;
    lomarek::SourceOrder m_order;
    std::array<std::unique_ptr<ValueConverter>, 8> m_converters;
};

// Method texts as lomarek-convert's --method takes them.
Interpolation MethodNamed(const std::string& text)
{
    const std::optional<Interpolation> method = lomarek::InterpolationOption(text);
    if (!method)
        throw py::value_error("unknown method");
    return *method;
}

// Columns arrive as contiguous float64 arrays: a copy by memory, not by element.
std::vector<double> ColumnCopy(const Column& column)
{
    return std::vector<double>(column.data(), column.data() + column.size());
}

// A read-only array over a column that the table keeps alive.
py::array ColumnView(const std::vector<double>& column, py::handle owner)
{
    py::array array(py::dtype::of<double>(), {column.size()}, {sizeof(double)}, column.data(), owner);
    py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return array;
}

// The values converted into out (same size); the flat index of the first
// value that no interval holds, if any. NaN values are missing, not outside:
// they give NaN and are never reported.
std::optional<std::size_t> Convert(Table& table, bool toAge, const std::string& method, bool extend,
                                   const Column& values, Column& out)
{
    const Interpolation interpolation = MethodNamed(method);
    if (values.size() != out.size())
        throw py::value_error("the output size differs from the input size");
    const ValueConverter& converter =
        table.Converter(toAge, interpolation, extend ? Outside::Extend : Outside::Reject);
    const double* xs = values.data();
    double* ys = out.mutable_data();
    const std::size_t count = static_cast<std::size_t>(values.size());

    std::optional<std::size_t> firstOutside;
    py::gil_scoped_release unlocked;
    const std::unique_ptr<bool[]> flags(new bool[count < kChunk ? count : kChunk]);
    bool* const converted = flags.get();
    for (std::size_t start = 0; start < count; start += kChunk) {
        const std::size_t size = count - start < kChunk ? count - start : kChunk;
        if (converter.Convert(xs + start, ys + start, converted, size) == 0 || firstOutside)
            continue;
        for (std::size_t k = 0; k < size; ++k) {
            if (!converted[k] && !std::isnan(xs[start + k])) {
                firstOutside = start + k;
                break;
            }
        }
    }
    return firstOutside;
}

// The plot's curve of depth over age, at count sample ages.
std::pair<py::array_t<double>, py::array_t<double>> Curve(const Table& table, std::uint32_t count)
{
    if (count < 2)
        throw py::value_error("n must be at least 2, not " + std::to_string(count));
    const std::uint32_t n = table.size();
    const std::vector<double> samples = lomarek::CurveSampleAbscissas(table.ages()[0], table.ages()[n - 1], count);
    std::vector<double> depths(count, 0.0);
    lomarek::SampleSplineCurve(n, table.ages(), table.depths(), samples, depths);
    return {py::array_t<double>(samples.size(), samples.data()), py::array_t<double>(depths.size(), depths.data())};
}

py::tuple Summary(const lomarek::ColumnSummary& column)
{
    static const char* const kDirections[] = {"increasing", "decreasing", "changing direction", "constant"};
    return py::make_tuple(column.least, column.largest, kDirections[static_cast<int>(column.direction)]);
}

// A check as plain Python values; the package wraps them.
py::dict CheckValues(const std::string& name, const lomarek::TableCheck& check)
{
    py::list findings;
    for (const lomarek::Finding& finding : check.findings) {
        findings.append(py::make_tuple(finding.severity == lomarek::Severity::Warning ? "warning" : "note",
                                       finding.line, finding.message));
    }
    py::dict values;
    values["findings"] = findings;
    values["warnings"] = check.warnings;
    values["notes"] = check.notes;
    values["report"] = lomarek::FormatCheckReport(name, check);
    values["warning_summary"] = lomarek::CheckWarningSummary(name, check);
    values["misread_lines"] = check.misread.count;
    values["misread_warnings"] = check.misread.warnings;
    if (check.load.ok()) {
        values["rows"] = check.rows;
        values["depth"] = Summary(check.depth);
        values["age"] = Summary(check.age);
        values["rates"] = check.rate.any ? py::object(py::make_tuple(check.rate.least, check.rate.median,
                                                                      check.rate.largest))
                                         : py::none();
    }
    return values;
}

// What a load or a check of a setting file gave: "loaded" with the table,
// or the failure's kind ("cannot open", "not regular", "read error",
// "contents") and the converter's reason.
py::dict Loaded(const std::string& name, const lomarek::TableCheck& check, lomarek::DepthAgeTable& loaded)
{
    py::dict result = CheckValues(name, check);
    switch (check.load.status) {
    case lomarek::LoadStatus::Loaded:
        loaded.m_depths.resize(loaded.m_nPoints);
        loaded.m_ages.resize(loaded.m_nPoints);
        result["status"] = "loaded";
        result["table"] = Table(std::move(loaded.m_depths), std::move(loaded.m_ages), lomarek::SourceOrder::AsWritten);
        return result;
    case lomarek::LoadStatus::CannotOpen:
        result["status"] = "cannot open";
        break;
    case lomarek::LoadStatus::NotRegularFile:
        result["status"] = "not regular";
        break;
    case lomarek::LoadStatus::ReadError:
        result["status"] = "read error";
        break;
    default:
        result["status"] = "contents";
        break;
    }
    result["reason"] = lomarek::DescribeLoadFailure(check.load);
    return result;
}

void BindTable(py::module_& module)
{
    py::class_<Table>(module, "TiePoints")
        // either_way: a column that never rises but falls converts as read
        // from its other end, as data tables and models read by column do;
        // else as a setting file's rows convert.
        .def(py::init([](const Column& depths, const Column& ages, bool eitherWay) {
                 if (depths.size() != ages.size())
                     throw py::value_error("depths and ages differ in length: " + std::to_string(depths.size()) +
                                           " and " + std::to_string(ages.size()));
                 if (depths.size() < 2)
                     throw py::value_error("a table needs at least two rows");
                 if (depths.size() > UINT32_MAX)
                     throw py::value_error("more rows than a table can hold");
                 return Table(ColumnCopy(depths), ColumnCopy(ages),
                              eitherWay ? lomarek::SourceOrder::EitherWay : lomarek::SourceOrder::AsWritten);
             }),
             py::arg("depths").noconvert(), py::arg("ages").noconvert(), py::arg("either_way") = false)
        .def("__len__", &Table::size)
        .def_property_readonly("depths",
                               [](py::object self) { return ColumnView(self.cast<const Table&>().depths(), self); })
        .def_property_readonly("ages",
                               [](py::object self) { return ColumnView(self.cast<const Table&>().ages(), self); })
        .def("convert", &Convert, py::arg("to_age"), py::arg("method"), py::arg("extend"), py::arg("values").noconvert(),
             py::arg("out").noconvert())
        .def("curve", &Curve, py::arg("count"))
        .def(
            "check",
            [](const Table& table, const std::string& method) {
                return CheckValues("", lomarek::CheckTiePoints(table.Rows(), MethodNamed(method)));
            },
            py::arg("method"));
}

void BindLoad(py::module_& module)
{
    // name: the path as the messages show it. Without findings only the
    // counts and the summary line are kept, so that a table with a finding on
    // every line loads in the memory of its columns.
    module.def(
        "load",
        [](const py::bytes& path, const std::string& name, const std::string& method, bool findings) {
            const Interpolation interpolation = MethodNamed(method);
            lomarek::DepthAgeTable loaded;
            const lomarek::TableCheck check = lomarek::CheckSettingFile(
                std::string(path), interpolation, loaded,
                findings ? lomarek::CheckDetail::Findings : lomarek::CheckDetail::Counts);
            return Loaded(name, check, loaded);
        },
        py::arg("path"), py::arg("name"), py::arg("method"), py::arg("findings"));
    module.def(
        "load_bytes",
        [](const py::bytes& bytes, const std::string& name, const std::string& method, bool findings) {
            const Interpolation interpolation = MethodNamed(method);
            const std::string text(bytes);
            lomarek::MemorySource source(text);
            lomarek::DepthAgeTable loaded;
            const lomarek::TableCheck check = lomarek::CheckSettingFile(
                source, interpolation, loaded,
                findings ? lomarek::CheckDetail::Findings : lomarek::CheckDetail::Counts);
            return Loaded(name, check, loaded);
        },
        py::arg("bytes"), py::arg("name"), py::arg("method"), py::arg("findings"));
}

Column ColumnArray(const std::vector<double>& column)
{
    return Column(static_cast<py::ssize_t>(column.size()), column.data());
}

// A model read by column from a path (path given) or from bytes: "loaded"
// with its columns and the reader's note, or the failure's kind ("file" when
// the file cannot be opened or read, else "contents"), the reader's reason and
// the line to blame (None when no line is).
py::dict ReadModel(const std::optional<py::bytes>& path, const std::optional<py::bytes>& bytes,
                   const std::string& depth, const std::string& age,
                   const std::string& ageError, std::uint64_t header, const std::string& delimiter,
                   bool decimalComma, const std::vector<std::string>& na, double depthScale, double ageScale)
{
    static const std::pair<const char*, lomarek::Delimiter> kDelimiters[] = {
        {"auto", lomarek::Delimiter::Auto},           {"comma", lomarek::Delimiter::Comma},
        {"semicolon", lomarek::Delimiter::Semicolon}, {"tab", lomarek::Delimiter::Tab},
        {"space", lomarek::Delimiter::Space}};
    lomarek::ModelTableOptions options;
    options.depthColumn = depth;
    options.ageColumns = {age};
    options.ageErrorColumn = ageError;
    options.headerLine = header;
    options.delimiter = lomarek::Delimiter::Auto;
    for (const auto& [text, value] : kDelimiters)
        if (delimiter == text)
            options.delimiter = value;
    options.decimalComma = decimalComma;
    options.naTokens = na;
    options.depthScale = depthScale;
    options.ageScale = ageScale;

    lomarek::ModelTableResult result;
    {
        const std::string pathText = path ? std::string(*path) : std::string();
        const std::string contents = bytes ? std::string(*bytes) : std::string();
        py::gil_scoped_release unlocked;
        result = path ? lomarek::ReadModelTableFile(pathText, options) : lomarek::ReadModelTable(contents, options);
    }
    py::dict values;
    if (result.error) {
        const std::string& message = result.error->message;
        const bool file = result.error->line == 0 && (message.starts_with("cannot open the table") ||
                                                       message.starts_with("cannot read the table"));
        values["status"] = file ? "file" : "contents";
        values["reason"] = message;
        values["line"] = result.error->line ? py::object(py::int_(result.error->line)) : py::object(py::none());
        return values;
    }
    const lomarek::ModelTable& model = result.model;
    if (model.depths.size() > UINT32_MAX)
        throw py::value_error("more rows than a table can hold");
    values["status"] = "loaded";
    values["depths"] = ColumnArray(model.depths);
    values["ages"] = ColumnArray(model.ages.front());
    values["age_errors"] = ageError.empty() ? py::object(py::none()) : py::object(ColumnArray(model.ageErrors));
    values["note"] = lomarek::DescribeModelTableNote(model);
    values["skipped_lines"] = model.skippedLines;
    values["left_out_rows"] = model.leftOutRows;
    return values;
}

// An ensemble of age models drawn from the tie ages and their errors, each
// member converting values as a table of its own: the quantiles of each
// value, (q, count), and with wantMembers every member's value, (members,
// count) as a view of the core's value-by-value order. A draw that fails
// raises ValueError with the core's reason.
py::tuple ConvertEnsemble(const Column& depths, const Column& ages, const Column& errors, bool toAge,
                          const std::string& method, bool extend, std::uint32_t members, std::uint64_t seed,
                          bool keepReversals, const Column& values, const Column& percents, bool wantMembers)
{
    const Interpolation interpolation = MethodNamed(method);
    const auto n = static_cast<std::uint32_t>(depths.size());
    lomarek::EnsembleSettings settings;
    settings.members = members;
    settings.seed = seed;
    settings.reversals = keepReversals ? lomarek::Reversals::Keep : lomarek::Reversals::Redraw;
    const std::size_t count = static_cast<std::size_t>(values.size());
    const std::size_t q = static_cast<std::size_t>(percents.size());
    Column quantiles({q, count});
    py::array_t<double> memberValues;
    if (wantMembers)
        memberValues = py::array_t<double>({count, static_cast<std::size_t>(members)});
    std::optional<std::string> failed;
    {
        py::gil_scoped_release unlocked;
        std::vector<double> drawn;
        lomarek::DrawFailure failure;
        if (!lomarek::DrawAgeModels(depths.data(), ages.data(), errors.data(), n, settings, drawn, &failure)) {
            failed = lomarek::DescribeDrawFailure(failure);
        } else {
            const lomarek::EnsembleConverter converter(
                interpolation, toAge ? lomarek::Direction::ToAge : lomarek::Direction::ToDepth, depths.data(),
                drawn.data(), n, members, extend ? Outside::Extend : Outside::Reject);
            std::vector<double> byValue(count * q);
            std::vector<lomarek::Coverage> coverage(count);
            std::unique_ptr<bool[]> converted(wantMembers ? new bool[count * members] : nullptr);
            converter.Convert(values.data(), count, percents.data(), q, byValue.data(), coverage.data(),
                              wantMembers ? memberValues.mutable_data() : nullptr, converted.get());
            double* out = quantiles.mutable_data();
            for (std::size_t k = 0; k < count; ++k)
                for (std::size_t j = 0; j < q; ++j)
                    out[j * count + k] = byValue[k * q + j];
        }
    }
    if (failed)
        throw py::value_error(*failed);
    return py::make_tuple(quantiles, wantMembers ? py::object(memberValues.attr("T")) : py::object(py::none()));
}

void BindEnsemble(py::module_& module)
{
    module.def("ensemble", &ConvertEnsemble, py::arg("depths").noconvert(), py::arg("ages").noconvert(),
               py::arg("errors").noconvert(), py::arg("to_age"), py::arg("method"), py::arg("extend"),
               py::arg("members"), py::arg("seed"), py::arg("keep_reversals"), py::arg("values").noconvert(),
               py::arg("percents").noconvert(), py::arg("members_wanted"));
}

void BindModelTable(py::module_& module)
{
    module.def("read_model", &ReadModel, py::arg("path"), py::arg("bytes"), py::arg("depth"),
               py::arg("age"), py::arg("age_error"), py::arg("header"), py::arg("delimiter"),
               py::arg("decimal_comma"), py::arg("na"), py::arg("depth_scale"), py::arg("age_scale"));
}

} // namespace

PYBIND11_MODULE(_core, module)
{
    module.doc() = "Depth-age conversion on the Lomarek core; use the lomarek package instead.";
    BindTable(module);
    BindLoad(module);
    BindModelTable(module);
    BindEnsemble(module);
}
