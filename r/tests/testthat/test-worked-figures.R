# The figures of the conversion rules, worked by hand: each case is a table,
# the values converted and the converter's text for each result.
linear_table <- lomarek_table(c(0, 10, 20), c(0, 1000, 3000))
spline_table <- lomarek_table(c(0, 1, 2), c(0, 1, 4))

cases <- list(
  list(name = "linear depths to ages, the first interval that contains a value wins",
       table = linear_table, to = "age", method = "linear",
       values = c(5, 15, 25, -1), texts = c("500.000000", "2000.000000", "error", "error")),
  list(name = "linear ages to depths",
       table = linear_table, to = "depth", method = "linear",
       values = 2000, texts = "15.000000"),
  list(name = "tie values give the tie points",
       table = linear_table, to = "age", method = "linear",
       values = c(0, 10, 20), texts = c("0.000000", "1000.000000", "3000.000000")),
  list(name = "spline depths to ages",
       table = spline_table, to = "age", method = "cubic spline",
       values = c(0.5, 1.5, 2.5), texts = c("0.437500", "2.437500", "error")),
  list(name = "spline ages to depths, on curvatures 0, -1/6, 0",
       table = spline_table, to = "depth", method = "cubic spline",
       values = 2, texts = "1.425926"),
  list(name = "a spline round trip takes the other direction's curve",
       table = spline_table, to = "depth", method = "cubic spline",
       values = 2.4375, texts = "1.574054"),
  list(name = "a decreasing source column contains no value, tie values included",
       table = lomarek_table(c(0, 1, 2), c(300, 200, 100)), to = "depth", method = "linear",
       values = c(300, 250, 100), texts = c("error", "error", "error")),
  list(name = "a column that turns takes the first interval in table order",
       table = lomarek_table(c(0, 10, 5), c(0, 100, 200)), to = "age", method = "linear",
       values = c(7, 10), texts = c("70.000000", "100.000000")),
  list(name = "an interval of no width passes a value on to the next interval",
       table = lomarek_table(c(0, 5, 5, 10), c(0, 50, 60, 100)), to = "age", method = "linear",
       values = c(2.5, 7.5), texts = c("25.000000", "80.000000"))
)

for (case in cases) {
  test_that(case$name, {
    convert <- if (case$to == "age") to_age else to_depth
    expect_identical(as_converter_text(convert(case$table, case$values, method = case$method)), case$texts)
  })
}

test_that("a value equal to the first tie depth gives the first tie age exactly", {
  table <- lomarek_table(c(0.1, 0.7, 2.3), c(17.3, 51.9, 400.1))
  for (method in c("linear", "cubic spline")) {
    expect_identical(to_age(table, 0.1, method = method), 17.3)
  }
})

test_that("a value on a repeated tie depth that no earlier interval contains is not a number", {
  table <- lomarek_table(c(0, 5, 5, 10), c(0, 50, 60, 100))
  expect_identical(to_age(lomarek_table(c(5, 5, 10), c(50, 60, 100)), 5), NaN)
  expect_identical(to_age(table, 5), 50)
})

test_that("on a two-point table the spline is the straight line up to rounding", {
  table <- lomarek_table(c(1, 3), c(100, 400))
  values <- seq(1, 3, by = 0.125)
  expect_equal(to_age(table, values, method = "cubic spline"), to_age(table, values), tolerance = 1e-12)
})
