#' Read an age model from the columns of a table
#'
#' Reads a depth-age model from two columns of a delimited table (the output
#' of an age-depth modelling program, a data archive's export, a spreadsheet
#' saved as text) exactly as `lomarek-convert --table FILE --table-depth COL
#' --table-age COL` does, so that conversions through it give the converter's
#' numbers.
#'
#' The delimiter is found as for the converter's data tables unless given;
#' quoted cells, a UTF-8 byte-order mark, LF, CR-LF or CR line ends and `#`
#' comment lines are read. The header is the first line that holds the named
#' columns: free text, `#` blocks and a `/* ... */` block before it are
#' skipped. With column numbers alone the model starts at the first line
#' whose chosen cells are numbers, so that a header is never read as a tie
#' point.
#'
#' Cells are strict: a row whose depth or age is empty, `NA`, `NaN`, `nan`,
#' `N/A` or one of `na` is left out; any other text is an error naming the
#' file, line and column.
#'
#' @param path The table's file name.
#' @param depth,age The depth and age columns: a header name (exact, then the
#'   one match without regard to case, trimmed) or a column number from 1.
#' @param age_error `NULL`, or the column of each age's 1-sigma error, in the
#'   age's unit (multiplied by `age_scale` too). A row without an error is
#'   kept, with `NA` for its error; [age_quantiles()] draws ensembles from
#'   the errors.
#' @param header `NULL` to find the header as above, or its line number, for
#'   names that cannot be matched (in a space-aligned file, names holding
#'   spaces: give column numbers then).
#' @param delimiter `NULL` to find it, or one of `"comma"`, `"semicolon"`,
#'   `"tab"`, `"space"` (or the character itself: `","`, `";"`, `"\t"`,
#'   `" "`).
#' @param decimal_comma `TRUE` reads every number with a decimal comma;
#'   `NULL` or `FALSE` lets the table decide: a semicolon table's first row
#'   that shows a decimal mark, however far down.
#' @param na Cell texts that mean "no value", besides the empty cell, `NA`,
#'   `NaN`, `nan` and `N/A` (for example `"-999"`).
#' @param depth_scale,age_scale Factors for the depths and for the ages and
#'   their errors (0.01: cm to m; 1000: ka to years); not 0.
#' @return A `lomarek_table`, as [lomarek_table()] makes, that remembers its
#'   file; with `age_error`, its element `age_errors` holds the errors, and
#'   [as.data.frame()] gives them as the column `age_error`.
#' @section Messages and errors: Lines skipped before the header are told in
#'   a message (`model.tab: skipped 8 lines before the header (line 9)`),
#'   rows left out in a warning (`model.txt: left out 1 row without a depth
#'   or age (the first on line 12)`). A table that gives no model is an error
#'   with the converter's message, for example `model.csv:14: column "age":
#'   "12,5 ka" is not a number`, `model.csv: no line holds the columns
#'   "depth", "median" (...)` or `model.csv: cannot open the table: No such
#'   file or directory`.
#' @seealso [read_lomarek_table()] for setting files, [to_age()]
#' @examples
#' path <- tempfile(fileext = ".csv")
#' writeLines(c("# Bayesian age-depth model, depths in cm",
#'              "depth,min,max,median", "0,-76,-31,-57", "42,281,346,310",
#'              "95,776,871,820", "137,1232,1355,1290"), path)
#' model <- read_age_model(path, depth = "depth", age = "median", depth_scale = 0.01)
#' model
#' to_age(model, c(0.2, 0.5, 1.2))
#' @export
read_age_model <- function(path, depth, age, age_error = NULL, header = NULL, delimiter = NULL,
                           decimal_comma = NULL, na = character(), depth_scale = 1, age_scale = 1) {
  call <- sys.call()
  file <- file_path(path, call)
  if (missing(depth) || missing(age)) {
    fail(call, "depth and age must name the model's columns")
  }
  depth <- column_text(depth, "depth", call)
  age <- column_text(age, "age", call)
  age_error <- if (is.null(age_error)) "" else column_text(age_error, "age_error", call)
  header <- if (is.null(header)) 0 else line_number(header, call)
  delimiter <- delimiter_name(delimiter, call)
  if (!is.null(decimal_comma) && !isTRUE(decimal_comma) && !isFALSE(decimal_comma)) {
    fail(call, "decimal_comma must be NULL, TRUE or FALSE")
  }
  if (!is.character(na) || anyNA(na)) {
    fail(call, "na must be a character vector without NA")
  }
  depth_scale <- scale_factor(depth_scale, "depth_scale", call)
  age_scale <- scale_factor(age_scale, "age_scale", call)
  read <- .read_age_model(file, path, depth, age, age_error, header, delimiter, isTRUE(decimal_comma),
                          enc2utf8(na), depth_scale, age_scale)
  if (nzchar(read$error)) {
    # The core's hints name the converter's option; here it is an argument.
    fail(call, gsub("--table-header N", "header = N", read$error, fixed = TRUE))
  }
  if (nzchar(read$skipped)) {
    message(simpleMessage(paste0(path, ": ", read$skipped, "\n"), call))
  }
  if (nzchar(read$left_out)) {
    warning(simpleWarning(paste0(path, ": ", read$left_out), call))
  }
  table <- new_lomarek_table(read$depths, read$ages, path)
  if (!is.null(read$age_errors)) {
    table$age_errors <- read$age_errors
    attr(table, "lines") <- read$lines
  }
  table
}

# A column named as the converter names it: a header name, or a number from
# 1 as its text.
column_text <- function(column, name, call) {
  if (is.character(column) && length(column) == 1 && !is.na(column) && nzchar(column)) {
    return(enc2utf8(column))
  }
  if (is.numeric(column) && length(column) == 1 && !is.na(column) && column >= 1 &&
      column == floor(column) && column <= 4294967295) {
    return(sprintf("%.0f", column))
  }
  fail(call, sprintf("%s must be one column name or number from 1", name))
}

line_number <- function(line, call) {
  if (!is.numeric(line) || length(line) != 1 || is.na(line) || line < 1 || line != floor(line) ||
      line > 4294967295) {
    fail(call, "header must be NULL or a line number from 1")
  }
  as.double(line)
}

delimiter_name <- function(delimiter, call) {
  names <- c("comma", "semicolon", "tab", "space")
  if (is.null(delimiter)) {
    return("auto")
  }
  if (is.character(delimiter) && length(delimiter) == 1 && !is.na(delimiter)) {
    found <- match(delimiter, c(names, ",", ";", "\t", " "))
    if (!is.na(found)) {
      return(names[(found - 1) %% 4 + 1])
    }
  }
  fail(call, "delimiter must be NULL or one of \"comma\", \"semicolon\", \"tab\", \"space\" (or \",\", \";\", \"\\t\", \" \")")
}

scale_factor <- function(scale, name, call) {
  if (!is.numeric(scale) || length(scale) != 1 || !is.finite(scale) || scale == 0) {
    fail(call, sprintf("%s must be one finite number other than 0", name))
  }
  as.double(scale)
}
