#' Check a depth-age setting file
#'
#' Reads a setting file exactly as a conversion does and lists what may give
#' wrong values: the findings of `lomarek-convert --check`.
#'
#' Warnings: a field with text after its number, with no number, or cut by a
#' decimal comma; a line whose space separator wins over a tab or comma (or
#' tab over comma); equal neighbouring values in either column; a column that
#' decreases (every conversion from it gives `NA`), turns direction, or has an
#' interval that no value reaches because the first matching interval wins;
#' negative (age reversal), zero, infinite or undefined sedimentation rates; a
#' byte-order mark, a Ctrl-Z, carriage returns without line feeds. Notes, with
#' `method = "cubic spline"` only: the age ranges where the spline's curve of
#' depth over age turns back, and the depths where the depth-to-age spline
#' goes beyond the two tie ages of its interval.
#'
#' @param path The setting file's name.
#' @param method `"linear"` or `"cubic spline"`: the notes on the spline's
#'   curve come only with `"cubic spline"`; the warnings are the same for
#'   both.
#' @return A data frame of class `lomarek_check` with one row per finding, in
#'   the order of the file's lines: `line` (counting every line of the file
#'   from 1), `kind` (`"warning"` or `"note"`) and `message`. Its attribute
#'   `summary` is a list: `rows`; `depth` and `age`, each a list of `range`
#'   (least and largest value) and `direction` (`"increasing"`,
#'   `"decreasing"`, `"changing direction"` or `"constant"`); `rate`, the
#'   least, median and largest sedimentation rate (depth per unit of age,
#'   `NA` when no interval has one); `warnings` and `notes`, the counts.
#'   Printing it shows the converter's report.
#' @section Errors: A file that cannot be loaded is an error with the
#'   converter's message (`Depth-Age Setting File Error: core.txt: line 4 has
#'   no space, tab or comma`), followed by the findings up to that line.
#' @seealso [read_lomarek_table()]
#' @examples
#' path <- tempfile(fileext = ".txt")
#' writeLines(c("0.00 -57", "0.42 310", "1,37 1290", "1.88 2010"), path)
#' findings <- check_table(path)
#' findings
#' findings$message
#' attr(findings, "summary")$rate
#' @export
check_table <- function(path, method = c("linear", "cubic spline")) {
  call <- sys.call()
  method <- one_of(method, c("linear", "cubic spline"), "method", call)
  checked <- .check_setting_file(file_path(path, call), path, method)
  if (!checked$loaded) {
    fail(call, paste0(checked$error, if (nzchar(checked$report)) "\n", sub("\n$", "", checked$report)))
  }
  findings <- data.frame(line = checked$line, kind = checked$kind, message = checked$message)
  structure(findings, class = c("lomarek_check", "data.frame"), file = path, report = checked$summary,
            summary = list(rows = length(checked$depths), depth = checked$depth, age = checked$age,
                           rate = checked$rate, warnings = checked$warnings, notes = checked$notes))
}

#' Print the findings of a setting file's check
#'
#' Shows the report of `lomarek-convert --check`: one line per finding, then
#' the summary of the whole file. Findings picked out by subsetting rows are
#' shown with the same summary; a data frame without the columns `line`,
#' `kind` and `message` prints as a data frame.
#'
#' @param x A `lomarek_check` from [check_table()].
#' @param ... Passed on to the data frame's print method.
#' @return `x`, invisibly.
#' @examples
#' path <- tempfile(fileext = ".txt")
#' writeLines(c("0 0", "10 1000", "15 900", "20 3000"), path)
#' findings <- check_table(path)
#' findings
#' findings[findings$line == 3, ]
#' @export
print.lomarek_check <- function(x, ...) {
  summary <- attr(x, "report")
  if (is.null(summary) || !all(c("line", "kind", "message") %in% names(x))) {
    NextMethod()
  } else {
    cat(sprintf("%s:%.0f: %s: %s\n", attr(x, "file"), x$line, x$kind, x$message), summary, sep = "")
  }
  invisible(x)
}
