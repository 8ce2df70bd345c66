table <- lomarek_table(c(0, 10, 20), c(0, 1000, 3000))

test_that("NA and NaN inputs come back as they are under every rule", {
  for (method in c("linear", "cubic spline")) {
    for (outside in c("na", "error", "extend")) {
      result <- to_age(table, c(5, NA, NaN, 15), method = method, outside = outside)
      expect_identical(result[c(2, 3)], c(NA_real_, NaN), label = paste(method, outside))
    }
  }
})

test_that("values outside the table give NA, and are not mistaken for missing inputs", {
  expect_identical(to_age(table, c(-1, NA, 25, 20)), c(NA, NA, NA, 3000))
  expect_identical(to_depth(table, c(3000.5, 0)), c(NA, 0))
})

test_that("outside = \"error\" names the first value outside the table and where it is", {
  expect_error(to_age(table, c(5, NA, 25, -3), outside = "error"),
               "depth 25 at element 3 lies outside the table", fixed = TRUE)
  expect_error(to_depth(table, c(1e7, 1), outside = "error"),
               "age 1e+07 at element 1 lies outside the table", fixed = TRUE)
  expect_identical(to_age(table, c(5, NA), outside = "error"), c(500, NA))
})

test_that("the error names the call that was made", {
  error <- tryCatch(to_age(table, 30, outside = "error"), error = identity)
  expect_identical(deparse(conditionCall(error)), "to_age(table, 30, outside = \"error\")")
})

test_that("outside = \"extend\" continues the end segments", {
  expect_identical(to_age(table, c(-5, 25), outside = "extend"), c(-500, 4000))
  expect_identical(to_depth(table, 4000, outside = "extend"), 25)
})

test_that("names and dimensions of the input are kept", {
  named <- c(top = 5, bottom = 15)
  expect_identical(to_age(table, named), c(top = 500, bottom = 2000))
  grid <- matrix(c(0, 5, 10, 25), 2, dimnames = list(c("a", "b"), c("x", "y")))
  expect_identical(to_age(table, grid), matrix(c(0, 500, 1000, NA), 2, dimnames = dimnames(grid)))
})

test_that("integers are converted as doubles, and an empty vector gives an empty one", {
  expect_identical(to_age(table, c(5L, NA, 15L)), c(500, NA, 2000))
  expect_identical(to_age(table, numeric()), numeric())
})

test_that("methods and rules are matched by their first letters", {
  expect_identical(to_age(table, 25, method = "lin", outside = "ext"), 4000)
})

test_that("large inputs are converted across the chunks of the flags", {
  values <- rep(c(5, NA, 25), 20000)
  result <- to_age(table, values, outside = "extend")
  expect_identical(result, rep(c(500, NA, 4000), 20000))
  expect_error(to_age(table, c(rep(5, 40000), 30), outside = "error"),
               "depth 30 at element 40001 lies outside the table", fixed = TRUE)
})
