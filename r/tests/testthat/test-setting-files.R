lk07 <- paste0(
  "// Lake sediment core LK-07: depth below sediment surface (m), age (cal yr BP)\n",
  "// tie points from radiocarbon dates and the tephra layers T1-T3\n",
  "0.00 -57\n0.42 310\n0.95 820\n1,37 1290\n1.88 2010\n2.40 2750\n2.96 3480\n",
  "3.51 4390\n4.05 5230\n4.62 6180\n5.10 7040\n5.74 8210\n6.30 9350\n"
)
lk07_report <- c(
  "core.txt:6: warning: the first space separates depth from age, although the line also holds a tab or comma",
  "core.txt:6: warning: a decimal comma cuts the depth short: it reads as 1",
  "13 rows, depth 0.00 to 6.30 (increasing), age -57 to 9350 (increasing)",
  "sedimentation rate (depth per unit of age): least 0.0001064, median 0.0006236, largest 0.001222",
  "2 warnings"
)

test_that("a setting file reads as the converter reads it, with a warning for what it passed over", {
  path <- bytes_file(lk07, "core.txt")
  expect_warning(
    model <- read_lomarek_table(path),
    paste0(path, ": 2 warnings, listed by check_table(); the first, line 6: the first space separates depth ",
           "from age, although the line also holds a tab or comma"),
    fixed = TRUE
  )
  expect_identical(model$depths[1:5], c(0, 0.42, 0.95, 1, 1.88))
  expect_identical(model$ages[c(1, 13)], c(-57, 9350))
  expect_identical(to_age(model, 6.5), NA_real_)
})

test_that("a clean setting file reads without a warning; separators, comments and line ends as the converter has them", {
  model <- expect_no_warning(read_lomarek_table(bytes_file("// d a\r\n0 0\r\n\r\n10\t1000\n20,3000")))
  expect_identical(as.data.frame(model), data.frame(depth = c(0, 10, 20), age = c(0, 1000, 3000)))
  expect_warning(read_lomarek_table(bytes_file("\xef\xbb\xbf0 0\n10 1000\n")),
                 "line 1: a UTF-8 byte-order mark starts the file and is read as part of this line", fixed = TRUE)
})

load_errors <- list(
  list(name = "no separator", bytes = "0 0\n10 1000\nabc\n", reason = "line 3 has no space, tab or comma"),
  list(name = "one row", bytes = "// one\n0 0\n", reason = "fewer than two rows"),
  list(name = "an empty file", bytes = "", reason = "fewer than two rows")
)

for (case in load_errors) {
  test_that(paste("a setting file that cannot be loaded is an error:", case$name), {
    path <- bytes_file(case$bytes)
    expect_error(read_lomarek_table(path), paste0("Depth-Age Setting File Error: ", path, ": ", case$reason),
                 fixed = TRUE)
  })
}

test_that("a missing file and a folder are errors", {
  dir <- withr::local_tempdir()
  missing <- file.path(dir, "missing.txt")
  expect_error(read_lomarek_table(missing),
               paste0("Depth-Age Setting File Error: ", missing, ": cannot be opened"), fixed = TRUE)
  expect_error(check_table(missing),
               paste0("Depth-Age Setting File Error: ", missing, ": cannot be opened"), fixed = TRUE)
  expect_error(read_lomarek_table(dir),
               paste0("Depth-Age Setting File Error: ", dir, ": not a regular file"), fixed = TRUE)
})

test_that("check_table lists the findings with their lines and kinds, and the summary", {
  path <- bytes_file(lk07, "core.txt")
  check <- check_table(path)
  expect_s3_class(check, "data.frame")
  expect_identical(check$line, c(6, 6))
  expect_identical(check$kind, c("warning", "warning"))
  expect_identical(check$message, c(
    "the first space separates depth from age, although the line also holds a tab or comma",
    "a decimal comma cuts the depth short: it reads as 1"
  ))
  summary <- attr(check, "summary")
  expect_identical(summary$rows, 13L)
  expect_identical(summary$depth, list(range = c(0, 6.3), direction = "increasing"))
  expect_identical(summary$age, list(range = c(-57, 9350), direction = "increasing"))
  expect_identical(signif(summary$rate, 4), c(least = 0.0001064, median = 0.0006236, largest = 0.001222))
  expect_identical(summary$warnings, 2)
  expect_identical(summary$notes, 0)
  withr::with_dir(dirname(path), expect_output(print(check_table("core.txt")), paste(lk07_report, collapse = "\n"),
                                               fixed = TRUE))
})

test_that("findings picked out of a check print with the file's summary", {
  path <- bytes_file(lk07, "core.txt")
  check <- withr::with_dir(dirname(path), check_table("core.txt"))
  expect_identical(capture.output(print(check[2, ])), lk07_report[-1])
  expect_identical(capture.output(print(check[check$kind == "note", ])), lk07_report[3:5])
  columns <- capture.output(print(check[, c("line", "message")]))
  expect_true(any(grepl("a decimal comma cuts the depth short", columns, fixed = TRUE)))
  expect_false(any(grepl("core.txt:", columns, fixed = TRUE)))
})

test_that("check_table gives the spline's notes with the cubic spline only", {
  path <- bytes_file("0 0\n1 10\n1.1 20\n10 30\n")
  expect_identical(nrow(check_table(path)), 0L)
  notes <- check_table(path, method = "cubic spline")
  expect_identical(notes$line, c(2, 3, 4))
  expect_identical(notes$kind, rep("note", 3))
  expect_match(notes$message[2], "the cubic spline's curve of depth over age turns back between ages 10.0 and 15.4",
               fixed = TRUE)
  expect_identical(attr(notes, "summary")$notes, 3)
})

test_that("a table without rates has NA rates", {
  summary <- attr(check_table(bytes_file("0 5\n0 5\n")), "summary")
  expect_identical(summary$rate, c(least = NA_real_, median = NA_real_, largest = NA_real_))
})

test_that("a file that cannot be loaded shows the findings up to the failing line", {
  path <- bytes_file("0 0\n1,5 10\nabc\n", "bad.txt")
  expect_error(withr::with_dir(dirname(path), check_table("bad.txt")), paste0(
    "Depth-Age Setting File Error: bad.txt: line 3 has no space, tab or comma\n",
    "bad.txt:2: warning: the first space separates depth from age"
  ), fixed = TRUE)
})

check_fixtures <- list(
  list(name = "the decimal comma", bytes = lk07),
  list(name = "reversals and repeats", bytes = "0 0\n1 100\n1 100\n2 50\n3 300\n2.5 400\n"),
  list(name = "text in the fields", bytes = "0 0 yr\nabc 100\n2 x\n3\t300\n"),
  list(name = "carriage returns and Ctrl-Z", bytes = "0 0\r1 100\r\n2 200\n\x1a3 300\n")
)

for (case in check_fixtures) {
  test_that(paste("check_table prints what lomarek-convert --check prints:", case$name), {
    path <- bytes_file(case$bytes, "fixture.txt")
    for (method in c("linear", "cubic spline")) {
      expected <- withr::with_dir(dirname(path), run_converter(c("--check", "--table", "fixture.txt", "--method", method)))
      printed <- withr::with_dir(dirname(path), capture.output(print(check_table("fixture.txt", method = method))))
      expect_identical(printed, expected$lines)
    }
  })
}

test_that("a table prints its size, its file and its first rows", {
  model <- lomarek_table(seq(0, 11), seq(0, 1100, by = 100))
  expect_identical(capture.output(print(model))[c(1:3, 12:13)],
                   c("<lomarek_table> 12 rows", "   depth age", "1      0   0", "10     9 900", "... and 2 more rows"))
  expect_identical(length(capture.output(print(model, n = 20))), 14L)
  path <- bytes_file("0 0\n10 1000\n", "core.txt")
  expect_output(print(read_lomarek_table(path)), paste0("<lomarek_table> 2 rows from \"", path, "\""), fixed = TRUE)
})

test_that("sort = TRUE puts the rows in order of depth, equal depths in the order given", {
  model <- lomarek_table(c(20, 0, 10, 0), c(3000, 1, 1000, 2), sort = TRUE)
  expect_identical(as.data.frame(model), data.frame(depth = c(0, 0, 10, 20), age = c(1, 2, 1000, 3000)))
  expect_identical(lomarek_table(c(20, 0), c(1, 2))$depths, c(20, 0))
})
