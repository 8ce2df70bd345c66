# Ensembles against lomarek-convert --ensemble: the same quantiles, bit for
# bit, for the same seed; and what the package refuses.

# Exactly these doubles, as the model file and the value list hold them.
exact_text <- function(x) sprintf("%.17g", x)

# The converter's lines for a quantile matrix under --outside missing.
as_quantile_lines <- function(quantiles) {
  apply(quantiles, 1, function(row) paste(ifelse(is.na(row), "NA", sprintf("%f", row)), collapse = "\t"))
}

ensemble_cases <- function() {
  set.seed(22)
  steady <- function(rows, low, high) cumsum(c(runif(1, -5, 5), runif(rows - 1, low, high)))
  list(
    list(name = "a steady model, default quantiles", depths = steady(30, 0.05, 1), ages = steady(30, 20, 200),
         errors = runif(30, 0, 40), args = list()),
    list(name = "the cubic spline, several quantiles, another seed", depths = steady(12, 0.1, 1),
         ages = steady(12, 50, 300), errors = runif(12, 5, 60),
         args = list(method = "cubic spline", probs = c(0, 0.1, 0.16, 0.5, 0.84, 0.9, 1), seed = 4242, n = 333)),
    list(name = "reversals kept, errors larger than the steps", depths = steady(15, 0.1, 1),
         ages = steady(15, 10, 50), errors = runif(15, 20, 80), args = list(keep_reversals = TRUE, n = 200)),
    list(name = "outside extended", depths = steady(8, 0.5, 1), ages = steady(8, 100, 200),
         errors = c(0, runif(7, 1, 30)), args = list(outside = "extend", seed = 0, n = 50)),
    list(name = "ages falling with depth", depths = steady(10, 0.1, 1), ages = -steady(10, 100, 200),
         errors = runif(10, 1, 20), args = list(n = 100))
  )
}

for (case in ensemble_cases()) {
  test_that(paste("ensemble quantiles are lomarek-convert's:", case$name), {
    dir <- withr::local_tempdir()
    path <- file.path(dir, "model.csv")
    writeLines(c("depth,age,error", paste(exact_text(case$depths), exact_text(case$ages), exact_text(case$errors),
                                          sep = ",")), path)
    model <- read_age_model(path, "depth", "age", age_error = "error")
    args <- utils::modifyList(list(probs = c(0.025, 0.5, 0.975), n = 1000, seed = 1, method = "linear",
                                   outside = "na", keep_reversals = FALSE), case$args)
    for (to in c("age", "depth")) {
      column <- if (to == "age") case$depths else case$ages
      margin <- diff(range(column)) / 10
      values <- c(runif(150, min(column) - margin, max(column) + margin), column)
      values_path <- file.path(dir, "values.txt")
      writeLines(exact_text(values), values_path)
      expected <- run_converter(c(
        "--table", path, "--table-depth", "depth", "--table-age", "age", "--table-age-error", "error",
        "--to", to, "--method", args$method, "--ensemble", args$n, "--seed", sprintf("%.0f", args$seed),
        "--quantiles", paste(sprintf("%.15g", args$probs * 100), collapse = ","),
        "--outside", if (args$outside == "extend") "extend" else "missing",
        if (args$keep_reversals) "--keep-reversals", values_path
      ))
      expect_identical(expected$status, 0L)
      quantiles <- do.call(if (to == "age") age_quantiles else depth_quantiles, c(list(model, values), args))
      expect_identical(dim(quantiles), c(length(values), length(args$probs)))
      expect_identical(as_quantile_lines(quantiles), expected$lines, label = paste(case$name, "to", to))
    }
  })
}

test_that("the bundled tie points give the converter's quantiles", {
  path <- examples("lk07-tie-points.csv")
  depths_path <- examples("lk07-sample-depths.txt")
  model <- suppressMessages(read_age_model(path, "depth_m", "age_cal_bp", age_error = "sd_yr"))
  expected <- run_converter(c("--table", path, "--table-depth", "depth_m", "--table-age", "age_cal_bp",
                              "--table-age-error", "sd_yr", "--ensemble", "1000", "--outside", "missing",
                              depths_path))
  quantiles <- age_quantiles(model, as.numeric(readLines(depths_path)))
  expect_identical(colnames(quantiles), c("2.5%", "50%", "97.5%"))
  expect_identical(as_quantile_lines(quantiles), expected$lines)
})

test_that("the same seed gives the same numbers, another seed others; NA inputs and names stay", {
  model <- lomarek_table(c(0, 1, 2, 3), c(0, 100, 250, 300), age_errors = c(1, 10, 20, 5))
  depths <- c(top = 0.5, missing = NA, nan = NaN, mid = 1.5, below = 9)
  first <- age_quantiles(model, depths, n = 500, seed = 9)
  expect_identical(age_quantiles(model, depths, n = 500, seed = 9), first)
  expect_false(identical(age_quantiles(model, depths, n = 500, seed = 10), first))
  expect_identical(rownames(first), names(depths))
  expect_identical(unname(first["missing", ]), rep(NA_real_, 3))
  expect_identical(unname(first["nan", ]), rep(NaN, 3))
  expect_identical(unname(first["below", ]), rep(NA_real_, 3))
  expect_true(all(diff(first["mid", ]) > 0))
})

test_that("errors of 0 give every quantile the single conversion's bits", {
  model <- lomarek_table(c(0, 0.7, 1.3, 3), c(-50, 120, 250, 1300), age_errors = c(0, 0, 0, 0))
  depths <- seq(-0.5, 3.5, by = 0.01)
  for (method in c("linear", "cubic spline")) {
    single <- to_age(model, depths, method = method)
    quantiles <- age_quantiles(model, depths, probs = c(0, 0.3, 1), n = 7, method = method)
    for (j in 1:3) expect_identical(unname(quantiles[, j]), single)
  }
})

test_that("ensembles refuse a table without usable errors, naming the line or row", {
  path <- bytes_file("depth,age,err\n0,0,1\n1,10,\n2,30,-1\n")
  model <- read_age_model(path, "depth", "age", age_error = "err")
  expect_error(age_quantiles(model, 1), paste0(path, ":3: the row has no age error, which an ensemble needs"),
               fixed = TRUE)
  model$age_errors[2] <- 2
  expect_error(age_quantiles(model, 1), paste0(path, ":4: the age error is not a number of 0 or more"),
               fixed = TRUE)
  made <- lomarek_table(c(0, 1, 2), c(0, 1, 2), age_errors = c(1, Inf, 1))
  expect_error(depth_quantiles(made, 1), "row 2: the age error is not a number of 0 or more", fixed = TRUE)
  expect_error(age_quantiles(lomarek_table(c(0, 1), c(0, 1)), 0.5),
               "the table has no age errors: read it with read_age_model(age_error = ) or make it with lomarek_table(age_errors = )",
               fixed = TRUE)
})

test_that("a model that cannot be drawn without reversals is an error unless reversals are kept", {
  model <- lomarek_table(0:29, 0:29, age_errors = rep(100, 30))
  expect_error(age_quantiles(model, 10, n = 5),
               paste0("^member [0-9]+ could not be drawn without an age reversal in 10000 tries \\(most often ",
                      "between rows [0-9]+ and [0-9]+\\); keep_reversals = TRUE keeps such members$"))
  expect_identical(dim(age_quantiles(model, 10, n = 5, keep_reversals = TRUE)), c(1L, 3L))
})

ensemble_refusals <- list(
  list(name = "not a table", call = quote(age_quantiles(list(), 1)),
       message = "table must be a lomarek_table (from read_age_model() or lomarek_table()), not list"),
  list(name = "text values", call = quote(age_quantiles(model, "1")),
       message = "depths must be a numeric vector, not character"),
  list(name = "a probability above 1", call = quote(age_quantiles(model, 1, probs = c(0.5, 97.5))),
       message = "probs must be probabilities from 0 to 1"),
  list(name = "no probabilities", call = quote(age_quantiles(model, 1, probs = numeric())),
       message = "probs must be probabilities from 0 to 1"),
  list(name = "no members", call = quote(age_quantiles(model, 1, n = 0)),
       message = "n must be a whole number of members from 1 to 1000000"),
  list(name = "a seed not whole", call = quote(depth_quantiles(model, 1, seed = 1.5)),
       message = "seed must be a whole number from 0 to 2^53"),
  list(name = "a negative seed", call = quote(age_quantiles(model, 1, seed = -1)),
       message = "seed must be a whole number from 0 to 2^53"),
  list(name = "an unknown method", call = quote(age_quantiles(model, 1, method = "quadratic")),
       message = "method must be one of \"linear\", \"cubic spline\", not \"quadratic\""),
  list(name = "keep_reversals not logical", call = quote(age_quantiles(model, 1, keep_reversals = NA)),
       message = "keep_reversals must be TRUE or FALSE"),
  list(name = "a value outside under outside = \"error\"",
       call = quote(age_quantiles(model, c(0.5, 2.5), outside = "error")),
       message = "depth 2.5 at element 2 lies outside the table of some members")
)

for (case in ensemble_refusals) {
  test_that(paste("ensembles refuse", case$name), {
    model <- lomarek_table(c(0, 1, 2), c(0, 10, 20), age_errors = c(1, 1, 1))
    expect_error(eval(case$call), case$message, fixed = TRUE)
  })
}
