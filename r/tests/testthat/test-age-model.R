# Age models read by column: the converter's reader, its messages, and the
# converter's numbers through the bundled model files.

bundled_models <- list(
  list(name = "a model output, depths in cm, columns named",
       file = "lk07-age-model.txt", args = list(depth = "depth", age = "median", depth_scale = 0.01),
       options = c("--table-depth", "depth", "--table-age", "median", "--table-depth-scale", "0.01")),
  list(name = "a model output, columns numbered",
       file = "lk07-age-model.txt", args = list(depth = 1, age = 5),
       options = c("--table-depth", "1", "--table-age", "5")),
  list(name = "an archive export: preamble, semicolons, decimal commas, ages in ka",
       file = "lk07-archive-export.tab", args = list(depth = "Depth [m]", age = "Age model [ka]", age_scale = 1000),
       options = c("--table-depth", "Depth [m]", "--table-age", "Age model [ka]", "--table-age-scale", "1000")),
  list(name = "a chronology: # preamble, tabs, CR-LF, a row left out, an error column",
       file = "lk07-chronology-crlf.txt", args = list(depth = "depth", age = "age", age_error = "age_err"),
       options = c("--table-depth", "depth", "--table-age", "age"))
)

for (case in bundled_models) {
  test_that(paste("a bundled model converts as lomarek-convert converts it:", case$name), {
    path <- examples(case$file)
    model <- suppressMessages(suppressWarnings(do.call(read_age_model, c(list(path), case$args))))
    set.seed(20)
    dir <- withr::local_tempdir()
    for (to in c("age", "depth")) {
      column <- if (to == "age") model$depths else model$ages
      values <- c(runif(300, min(column) - 1, max(column) + 1), column)
      values_path <- file.path(dir, "values.txt")
      writeLines(sprintf("%.17g", values), values_path)
      convert <- if (to == "age") to_age else to_depth
      for (method in c("linear", "cubic spline")) {
        expected <- run_converter(c("--table", path, case$options, "--method", method, "--to", to, values_path))
        expect_identical(expected$status, 0L)
        expect_identical(as_converter_text(convert(model, values, method = method)), expected$lines,
                         label = paste(case$name, "to", to, method))
      }
    }
  })
}

test_that("the notes: skipped lines in a message, rows left out in a warning", {
  path <- examples("lk07-chronology-crlf.txt")
  expect_message(
    expect_warning(model <- read_age_model(path, "depth", "age", age_error = "age_err"),
                   paste0(path, ": left out 1 row without a depth or age (the first on line 12)"), fixed = TRUE),
    paste0(path, ": skipped 3 lines before the header (line 4)"), fixed = TRUE
  )
  expect_identical(model$depths[1:3], c(0, 0.42, 0.95))
  expect_identical(model$age_errors[1:3], c(10, 25, 30))
  expect_identical(attr(model, "source"), path)
  expect_identical(names(as.data.frame(model)), c("depth", "age", "age_error"))
  expect_no_warning(expect_no_message(read_age_model(bytes_file("depth,age\n0,0\n1,10\n"), "depth", "age")))
})

readings <- list(
  list(name = "an age error missing in a row is NA, the row kept",
       bytes = "depth\tage\terr\n0\t0\t5\n1\t10\t\n2\t30\tNA\n", args = list(age_error = "err"),
       depths = c(0, 1, 2), ages = c(0, 10, 30), errors = c(5, NA, NA)),
  list(name = "the age scale multiplies the errors too",
       bytes = "depth,age,err\n0,1.5,0.25\n1,2.5,0.5\n", args = list(age_error = 3, age_scale = 1000),
       depths = c(0, 1), ages = c(1500, 2500), errors = c(250, 500)),
  list(name = "na tokens leave rows out",
       bytes = "depth;age\n0;0\n1;-999\n2;20\n", args = list(na = "-999"),
       depths = c(0, 2), ages = c(0, 20), errors = NULL),
  list(name = "a forced decimal comma",
       bytes = "depth;age\n0;0\n1;10\n1,5;12,5\n", args = list(decimal_comma = TRUE),
       depths = c(0, 1, 1.5), ages = c(0, 10, 12.5), errors = NULL),
  list(name = "the header line given, past an earlier line that holds the names",
       bytes = "depth\tage\n# units: m and years\ndepth\tage\n0\t1\n1\t2\n", args = list(header = 3),
       depths = c(0, 1), ages = c(1, 2), errors = NULL),
  list(name = "the delimiter given by its character",
       bytes = "depth age;x\n0 0\n1 10\n", args = list(delimiter = " ", age = "age;x"),
       depths = c(0, 1), ages = c(0, 10), errors = NULL)
)

for (case in readings) {
  test_that(paste("read_age_model reads", case$name), {
    args <- utils::modifyList(list(depth = "depth", age = "age"), case$args)
    model <- suppressMessages(suppressWarnings(do.call(read_age_model, c(list(bytes_file(case$bytes)), args))))
    expect_identical(model$depths, case$depths)
    expect_identical(model$ages, case$ages)
    expect_identical(model$age_errors, case$errors)
  })
}

test_that("a table that gives no model is an error with the file, line and column", {
  cell <- bytes_file("depth,age\n0,0\n1,12 ka\n")
  expect_error(read_age_model(cell, "depth", "age"),
               paste0(cell, ":3: column \"age\": \"12 ka\" is not a number"), fixed = TRUE)
  expect_error(read_age_model(cell, "depth", "median"),
               paste0(cell, ": no line holds the columns \"depth\", \"median\" (a header whose names cannot be ",
                      "matched: give header = N with column numbers)"), fixed = TRUE)
  short <- bytes_file("depth,age\n0,0\n")
  expect_error(read_age_model(short, "depth", "age"),
               paste0(short, ": the model needs at least 2 rows with a depth and an age; it has 1"), fixed = TRUE)
  missing <- file.path(withr::local_tempdir(), "missing.csv")
  expect_error(read_age_model(missing, "depth", "age"),
               paste0(missing, ": cannot open the table: No such file or directory"), fixed = TRUE)
})

bad_arguments <- list(
  list(name = "no age column", args = list(depth = "depth"), message = "depth and age must name the model's columns"),
  list(name = "a column number not whole", args = list(depth = "depth", age = 2.5),
       message = "age must be one column name or number from 1"),
  list(name = "two age columns", args = list(depth = "depth", age = c("a", "b")),
       message = "age must be one column name or number from 1"),
  list(name = "column 0", args = list(depth = 0, age = "age"), message = "depth must be one column name or number from 1"),
  list(name = "an unknown delimiter", args = list(depth = "depth", age = "age", delimiter = "pipe"),
       message = "delimiter must be NULL or one of \"comma\", \"semicolon\", \"tab\", \"space\" (or \",\", \";\", \"\\t\", \" \")"),
  list(name = "a header line 0", args = list(depth = "depth", age = "age", header = 0),
       message = "header must be NULL or a line number from 1"),
  list(name = "a scale of 0", args = list(depth = "depth", age = "age", age_scale = 0),
       message = "age_scale must be one finite number other than 0"),
  list(name = "a scale as text", args = list(depth = "depth", age = "age", depth_scale = "0.01"),
       message = "depth_scale must be one finite number other than 0"),
  list(name = "NA among the na tokens", args = list(depth = "depth", age = "age", na = NA_character_),
       message = "na must be a character vector without NA"),
  list(name = "decimal_comma not logical", args = list(depth = "depth", age = "age", decimal_comma = "yes"),
       message = "decimal_comma must be NULL, TRUE or FALSE")
)

for (case in bad_arguments) {
  test_that(paste("read_age_model refuses", case$name), {
    path <- bytes_file("depth,age\n0,0\n1,10\n")
    expect_error(do.call(read_age_model, c(list(path), case$args)), case$message, fixed = TRUE)
  })
}

test_that("lomarek_table keeps age errors, sorted with their rows, and refuses them of another length", {
  model <- lomarek_table(c(20, 0, 10), c(3000, 0, 1000), sort = TRUE, age_errors = c(30L, NA, 10L))
  expect_identical(model$age_errors, c(NA, 10, 30))
  expect_identical(as.data.frame(model), data.frame(depth = c(0, 10, 20), age = c(0, 1000, 3000),
                                                    age_error = c(NA, 10, 30)))
  expect_null(lomarek_table(c(0, 1), c(0, 1))$age_errors)
  expect_error(lomarek_table(c(0, 1), c(0, 1), age_errors = 1), "ages and age_errors differ in length: 2 and 1",
               fixed = TRUE)
  expect_error(lomarek_table(c(0, 1), c(0, 1), age_errors = c("1", "2")),
               "age_errors must be a numeric vector, not character", fixed = TRUE)
})
