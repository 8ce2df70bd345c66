#' A depth-age table from two vectors
#'
#' Makes a table of tie points (a depth-age model) from a vector of depths
#' and a vector of ages, row by row.
#'
#' Conversions look each value up in the first interval of the source column
#' that contains it, both ends included, in the order of the rows, and
#' interpolate within it. A source column that decreases from row to row
#' contains no value, so a table of ages that fall with depth (years CE, say)
#' converts no age to a depth; its depths still convert to ages.
#'
#' @param depths,ages Numeric vectors of one length, at least two: the depths
#'   and ages of the tie points. Integers are taken as doubles; no element may
#'   be `NA`.
#' @param sort `FALSE` keeps the rows in the order given, as a setting file
#'   does; `TRUE` orders them by depth, rows of equal depth in the order
#'   given.
#' @param age_errors `NULL`, or a numeric vector of the 1-sigma error of
#'   each age, as long as `ages`, for [age_quantiles()]; `NA` for a row
#'   without one.
#' @return A `lomarek_table`: a list of the double vectors `depths` and
#'   `ages` (and `age_errors` when given). [as.data.frame()] gives its
#'   columns `depth` and `age` (and `age_error`).
#' @seealso [read_lomarek_table()] to read a setting file, [to_age()] and
#'   [to_depth()] to convert.
#' @examples
#' model <- lomarek_table(c(0, 10, 20), c(0, 1000, 3000))
#' model
#' to_age(model, c(5, 15, 25))
#' to_depth(model, 2000)
#'
#' # Rows in any order, put in order of depth:
#' lomarek_table(c(20, 0, 10), c(3000, 0, 1000), sort = TRUE)
#' @export
lomarek_table <- function(depths, ages, sort = FALSE, age_errors = NULL) {
  call <- sys.call()
  depths <- as.vector(real_values(depths, "depths", call))
  ages <- as.vector(real_values(ages, "ages", call))
  if (length(depths) != length(ages)) {
    fail(call, sprintf("depths and ages differ in length: %.0f and %.0f", length(depths), length(ages)))
  }
  if (length(depths) < 2) {
    fail(call, sprintf("a table needs at least two rows, not %.0f", length(depths)))
  }
  if (length(depths) > 4294967295) {
    fail(call, "more rows than a table can hold")
  }
  for (column in list(list(depths, "depth"), list(ages, "age"))) {
    missing <- which(is.na(column[[1]]))
    if (length(missing) > 0) {
      fail(call, sprintf("row %.0f has no %s (NA): every tie point needs a depth and an age",
                         missing[1], column[[2]]))
    }
  }
  if (!isTRUE(sort) && !isFALSE(sort)) {
    fail(call, "sort must be TRUE or FALSE")
  }
  if (!is.null(age_errors)) {
    age_errors <- as.vector(real_values(age_errors, "age_errors", call))
    if (length(age_errors) != length(ages)) {
      fail(call, sprintf("ages and age_errors differ in length: %.0f and %.0f", length(ages), length(age_errors)))
    }
  }
  if (sort) {
    order <- order(depths, method = "radix")
    depths <- depths[order]
    ages <- ages[order]
    age_errors <- age_errors[order]
  }
  table <- new_lomarek_table(depths, ages, NULL)
  table$age_errors <- age_errors
  table
}

#' Read a depth-age setting file
#'
#' Reads a depth-age setting file exactly as the Lomarek window and
#' `lomarek-convert` do: one tie point per line, the depth, a separator, the
#' age. The separator is a space; a line without any space uses a tab, and a
#' line with neither a comma. Lines that begin with `//` are comments, empty
#' lines are skipped, and a table needs at least two rows.
#'
#' The reader is forgiving: a field that is not a number reads as 0, `1,37
#' 1290` gives the row (1, 1290). Where the file holds such things, a warning
#' counts them and shows the first; [check_table()] lists them all.
#'
#' @param path The file's name.
#' @return A `lomarek_table`, as [lomarek_table()] makes, that remembers its
#'   file.
#' @section Errors: A file that cannot be loaded is an error with the
#'   converter's message, for example `Depth-Age Setting File Error: core.txt:
#'   line 4 has no space, tab or comma` or `Depth-Age Setting File Error:
#'   core.txt: cannot be opened`.
#' @seealso [check_table()], [to_age()]
#' @examples
#' path <- tempfile(fileext = ".txt")
#' writeLines(c("// depth (m), age (cal yr BP)", "0.00 -57", "0.42 310", "0.95 820"), path)
#' model <- read_lomarek_table(path)
#' model
#' to_age(model, c(0.2, 0.5, 1.2))
#' @export
read_lomarek_table <- function(path) {
  call <- sys.call()
  checked <- .check_setting_file(file_path(path, call), path, "linear")
  if (!checked$loaded) {
    fail(call, checked$error)
  }
  if (checked$warnings > 0) {
    first <- match("warning", checked$kind)
    warning(simpleWarning(sprintf(
      "%s: %s, listed by check_table(); the first, line %.0f: %s",
      path, counted(checked$warnings, "warning"), checked$line[first], checked$message[first]
    ), call))
  }
  new_lomarek_table(checked$depths, checked$ages, path)
}

new_lomarek_table <- function(depths, ages, source) {
  structure(list(depths = depths, ages = ages), source = source, class = "lomarek_table")
}

counted <- function(count, thing) {
  sprintf("%.0f %s%s", count, thing, if (count == 1) "" else "s")
}

#' @export
as.data.frame.lomarek_table <- function(x, ...) {
  if (is.null(x$age_errors)) {
    data.frame(depth = x$depths, age = x$ages)
  } else {
    data.frame(depth = x$depths, age = x$ages, age_error = x$age_errors)
  }
}

#' Print a depth-age table
#'
#' Shows the number of rows, the file a table was read from, and its first
#' rows.
#'
#' @param x A `lomarek_table`.
#' @param n How many rows to show at most.
#' @param ... Passed on to the data frame's print method.
#' @return `x`, invisibly.
#' @examples
#' print(lomarek_table(c(0, 10, 20), c(0, 1000, 3000)))
#' @export
print.lomarek_table <- function(x, n = 10, ...) {
  rows <- length(x$depths)
  source <- attr(x, "source")
  cat("<lomarek_table> ", counted(rows, "row"),
      if (!is.null(source)) paste0(" from ", encodeString(source, quote = "\"")), "\n", sep = "")
  shown <- as.data.frame(x)
  if (rows > n) {
    print(shown[seq_len(n), , drop = FALSE], ...)
    cat("... and ", counted(rows - n, "more row"), "\n", sep = "")
  } else {
    print(shown, ...)
  }
  invisible(x)
}
