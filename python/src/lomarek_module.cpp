// The compiled half of the lomarek package: tables, conversions and curve
// samples on the same core functions as the window and lomarek-convert.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "lomarek/conversion.h"
#include "lomarek/depth_age_table.h"
#include "lomarek/spline.h"

namespace py = pybind11;

namespace {

using lomarek::Interpolation;
using lomarek::Outside;
using lomarek::ValueConverter;

// Value states are gathered per chunk, so that memory beyond the output
// does not grow with the input.
constexpr std::size_t kChunk = 1 << 14;

// The tie points, owned and never changed, with the converters built from
// them so far: their indexes cost O(n log n) to build and are reused.
class Table {
public:
    Table(std::vector<double> depths, std::vector<double> ages)
        : m_depths(std::move(depths)), m_ages(std::move(ages))
    {
    }

    std::uint32_t size() const { return static_cast<std::uint32_t>(m_depths.size()); }
    const std::vector<double>& depths() const { return m_depths; }
    const std::vector<double>& ages() const { return m_ages; }

    // Built under the interpreter lock, so that threads never race to build one.
    const ValueConverter& Converter(bool toAge, Interpolation method, Outside outside)
    {
        const std::size_t slot = (toAge ? 4 : 0) + (method == Interpolation::Spline ? 2 : 0) +
                                 (outside == Outside::Extend ? 1 : 0);
        if (!m_converters[slot]) {
            const double* X = toAge ? m_depths.data() : m_ages.data();
            const double* Y = toAge ? m_ages.data() : m_depths.data();
            // Columns are read either way, as data tables read them.
            m_converters[slot] =
                std::make_unique<ValueConverter>(method, X, Y, size(), outside, lomarek::SourceOrder::EitherWay);
        }
        return *m_converters[slot];
    }

private:
    std::vector<double> m_depths;
    std::vector<double> m_ages;
    std::array<std::unique_ptr<ValueConverter>, 8> m_converters;
};

// Columns arrive as contiguous float64 arrays: a copy by memory, not by element.
std::vector<double> ColumnCopy(const py::array_t<double, py::array::c_style>& column)
{
    return std::vector<double>(column.data(), column.data() + column.size());
}

// A read-only array over a column that the table keeps alive.
py::array Column(const std::vector<double>& column, py::handle owner)
{
    py::array array(py::dtype::of<double>(), {column.size()}, {sizeof(double)}, column.data(), owner);
    py::detail::array_proxy(array.ptr())->flags &= ~py::detail::npy_api::NPY_ARRAY_WRITEABLE_;
    return array;
}

// The values converted into out (same size); the flat index of the first
// rejected value, if any.
std::optional<std::size_t> Convert(Table& table, bool toAge, const std::string& method, bool extend,
                                   const py::array_t<double, py::array::c_style>& values,
                                   py::array_t<double, py::array::c_style>& out)
{
    const std::optional<Interpolation> interpolation = lomarek::InterpolationNamed(method);
    if (!interpolation)
        throw py::value_error("unknown method");
    if (values.size() != out.size())
        throw py::value_error("the output size differs from the input size");
    const ValueConverter& converter =
        table.Converter(toAge, *interpolation, extend ? Outside::Extend : Outside::Reject);
    const double* xs = values.data();
    double* ys = out.mutable_data();
    const std::size_t count = static_cast<std::size_t>(values.size());

    std::optional<std::size_t> firstRejected;
    py::gil_scoped_release unlocked;
    // A value the arithmetic cannot compute is NaN without being rejected.
    const std::unique_ptr<lomarek::ValueState[]> states(new lomarek::ValueState[count < kChunk ? count : kChunk]);
    for (std::size_t start = 0; start < count; start += kChunk) {
        const std::size_t size = count - start < kChunk ? count - start : kChunk;
        converter.Convert(xs + start, ys + start, states.get(), size);
        for (std::size_t k = 0; k < size && !firstRejected; ++k)
            if (states[k] == lomarek::ValueState::Outside)
                firstRejected = start + k;
    }
    return firstRejected;
}

// The table of a setting file, or the reason why it could not be loaded.
std::variant<Table, std::string> Load(const py::bytes& path)
{
    lomarek::DepthAgeTable loaded;
    const lomarek::LoadResult result = lomarek::LoadSettingFile(std::string(path), loaded);
    if (!result.ok())
        return lomarek::DescribeLoadFailure(result);
    loaded.m_depths.resize(loaded.m_nPoints);
    loaded.m_ages.resize(loaded.m_nPoints);
    return Table(std::move(loaded.m_depths), std::move(loaded.m_ages));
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

} // namespace

PYBIND11_MODULE(_core, module)
{
    module.doc() = "Depth-age conversion on the Lomarek core; use the lomarek package instead.";

    py::class_<Table>(module, "TiePoints")
        .def(py::init([](const py::array_t<double, py::array::c_style>& depths,
                         const py::array_t<double, py::array::c_style>& ages) {
                 if (depths.size() != ages.size())
                     throw py::value_error("depths and ages differ in length: " + std::to_string(depths.size()) +
                                           " and " + std::to_string(ages.size()));
                 if (depths.size() < 2)
                     throw py::value_error("a table needs at least two rows");
                 if (depths.size() > UINT32_MAX)
                     throw py::value_error("more rows than a table can hold");
                 return Table(ColumnCopy(depths), ColumnCopy(ages));
             }),
             py::arg("depths").noconvert(), py::arg("ages").noconvert())
        .def("__len__", &Table::size)
        .def_property_readonly("depths", [](py::object self) { return Column(self.cast<const Table&>().depths(), self); })
        .def_property_readonly("ages", [](py::object self) { return Column(self.cast<const Table&>().ages(), self); })
        .def("convert", &Convert, py::arg("to_age"), py::arg("method"), py::arg("extend"), py::arg("values").noconvert(),
             py::arg("out").noconvert())
        .def("curve", &Curve, py::arg("count"));

    module.def("load", &Load, py::arg("path"));
}
