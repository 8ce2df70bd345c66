table <- lomarek_table(c(0, 10, 20), c(0, 1000, 3000))

errors <- list(
  list(name = "text depths", call = quote(lomarek_table(c("0", "1"), c(0, 1))),
       message = "depths must be a numeric vector, not character"),
  list(name = "a factor of ages", call = quote(lomarek_table(c(0, 1), factor(c(0, 1)))),
       message = "ages must be a numeric vector, not factor"),
  list(name = "unequal lengths", call = quote(lomarek_table(c(0, 1, 2), c(0, 1))),
       message = "depths and ages differ in length: 3 and 2"),
  list(name = "one row", call = quote(lomarek_table(0, 0)),
       message = "a table needs at least two rows, not 1"),
  list(name = "a missing depth", call = quote(lomarek_table(c(0, NA, 2), c(0, 1, 2))),
       message = "row 2 has no depth (NA): every tie point needs a depth and an age"),
  list(name = "a missing age", call = quote(lomarek_table(c(0, 1, 2), c(0, 1, NaN))),
       message = "row 3 has no age (NA): every tie point needs a depth and an age"),
  list(name = "sort that is not TRUE or FALSE", call = quote(lomarek_table(c(0, 1), c(0, 1), sort = NA)),
       message = "sort must be TRUE or FALSE"),
  list(name = "a data frame as the table", call = quote(to_age(data.frame(depth = 1, age = 1), 1)),
       message = "table must be a lomarek_table (from lomarek_table() or read_lomarek_table()), not data.frame"),
  list(name = "text depths to convert", call = quote(to_age(table, c("5", "15"))),
       message = "depths must be a numeric vector, not character"),
  list(name = "a list of ages to convert", call = quote(to_depth(table, list(1, 2))),
       message = "ages must be a numeric vector, not list"),
  list(name = "logical depths to convert", call = quote(to_age(table, c(TRUE, FALSE))),
       message = "depths must be a numeric vector, not logical"),
  list(name = "an unknown method", call = quote(to_age(table, 1, method = "quadratic")),
       message = "method must be one of \"linear\", \"cubic spline\", not \"quadratic\""),
  list(name = "two methods", call = quote(to_age(table, 1, method = c("cubic spline", "linear"))),
       message = "method must be one of \"linear\", \"cubic spline\""),
  list(name = "an unknown outside rule", call = quote(to_depth(table, 1, outside = "skip")),
       message = "outside must be one of \"na\", \"error\", \"extend\", not \"skip\""),
  list(name = "two paths", call = quote(read_lomarek_table(c("a.txt", "b.txt"))),
       message = "path must be one file name (a character string)"),
  list(name = "a number as a path", call = quote(check_table(1)),
       message = "path must be one file name (a character string)")
)

for (case in errors) {
  test_that(paste("refused:", case$name), {
    expect_error(eval(case$call), case$message, fixed = TRUE)
  })
}

test_that("a table whose columns were replaced by hand is refused in compiled code, not read", {
  broken <- table
  broken$ages <- c("0", "1000", "3000")
  expect_error(to_age(broken, 1), "the table's depths and ages must be double vectors", fixed = TRUE)
  broken <- table
  broken$ages <- c(0, 1000)
  expect_error(to_age(broken, 1), "the table's depths and ages differ in length", fixed = TRUE)
})
