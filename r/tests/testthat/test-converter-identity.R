# The package against lomarek-convert on random tables: the same texts for
# every value, both methods, both directions, every outside rule.

# Exactly these doubles, as the setting file and the value list hold them.
exact_lines <- function(...) {
  do.call(paste, lapply(list(...), sprintf, fmt = "%.17g"))
}

random_tables <- function() {
  set.seed(24)
  steady <- function(rows) cumsum(c(runif(1, -5, 5), runif(rows - 1, 0.01, 2)))
  list(
    list(name = "increasing columns", depths = steady(40), ages = steady(40) * 100),
    list(name = "ages falling with depth", depths = steady(25), ages = -steady(25) * 50),
    list(name = "columns in no order", depths = runif(30, 0, 10), ages = runif(30, 0, 1000)),
    list(name = "three rows", depths = steady(3), ages = steady(3) * 7),
    list(name = "a table beyond the spline's stored terms", depths = steady(70000), ages = steady(70000) * 30)
  )
}

values_for <- function(column) {
  low <- min(column)
  high <- max(column)
  margin <- (high - low) / 10
  c(runif(400, low - margin, high + margin), sample(column, min(50, length(column))), low, high)
}

for (table in random_tables()) {
  test_that(paste("every value converts as lomarek-convert converts it:", table$name), {
    dir <- withr::local_tempdir()
    path <- file.path(dir, "model.txt")
    writeLines(exact_lines(table$depths, table$ages), path)
    # Tables in no order are warned about, as they should be.
    model <- suppressWarnings(read_lomarek_table(path))
    expect_identical(model$depths, table$depths)
    expect_identical(model$ages, table$ages)
    for (to in c("age", "depth")) {
      values <- values_for(if (to == "age") table$depths else table$ages)
      values_path <- file.path(dir, "values.txt")
      writeLines(exact_lines(values), values_path)
      convert <- if (to == "age") to_age else to_depth
      for (method in c("linear", "cubic spline")) {
        for (outside in c("error", "extend")) {
          expected <- run_converter(c("--table", path, "--method", method, "--to", to,
                                      "--outside", outside, values_path))
          expect_identical(expected$status, 0L)
          result <- convert(model, values, method = method, outside = if (outside == "error") "na" else outside)
          expect_identical(as_converter_text(result), expected$lines,
                           label = paste(table$name, "to", to, method, outside))
        }
      }
    }
  })
}
