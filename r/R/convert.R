#' Convert depths to ages and ages to depths
#'
#' `to_age()` gives the age at each depth, `to_depth()` the depth at each
#' age, through the tie points of a table. The numbers are those of the
#' Lomarek window and of `lomarek-convert`, bit for bit: where the converter
#' writes `12.345678`, `sprintf("%f", to_age(...))` gives the same text.
#'
#' Each value is looked up in the first interval of the source column (the
#' depths for `to_age()`, the ages for `to_depth()`) that contains it, both
#' ends included, in the order of the table's rows. `"linear"` interpolates
#' on the straight line between the interval's tie points; `"cubic spline"`
#' on the piecewise cubic of the Lomarek window, whose second derivatives at
#' the tie points are the table's second divided differences (zero at both
#' ends). The two directions use their own curves, so a round trip by spline
#' need not return the value it started from.
#'
#' The whole vector is converted in compiled code, without a loop in R.
#'
#' @param table A `lomarek_table`, from [lomarek_table()] or
#'   [read_lomarek_table()].
#' @param depths,ages A numeric vector (integers are taken as doubles) of
#'   the values to convert, of any length.
#' @param method `"linear"` or `"cubic spline"`.
#' @param outside What a value that no interval of the table contains gives
#'   (where `lomarek-convert` writes `error`): `"na"` gives `NA`; `"error"`
#'   stops with an error naming the first such value and its position;
#'   `"extend"` converts it on the end segment (or end cubic) extended, as
#'   the plot's curve extends it.
#' @return A double vector of the input's length, with its names and
#'   dimensions. `NA` and `NaN` inputs come back as they are, whatever
#'   `outside` says. Where the table repeats a value in consecutive rows, a
#'   value on that interval may give `NaN` or an infinity, as the converter's
#'   `nan` and `inf`.
#' @seealso [lomarek_table()], [read_lomarek_table()]
#' @examples
#' model <- lomarek_table(c(0, 10, 20), c(0, 1000, 3000))
#' to_age(model, c(5, 15, NA, 25))
#' to_age(model, c(5, 15, 25), outside = "extend")
#' to_depth(model, 2000)
#' try(to_age(model, c(5, 25), outside = "error"))
#'
#' spline <- lomarek_table(c(0, 1, 2), c(0, 1, 4))
#' to_age(spline, c(0.5, 1.5), method = "cubic spline")
#'
#' # In a data frame, with dplyr:
#' if (requireNamespace("dplyr", quietly = TRUE)) {
#'   core <- data.frame(sample = c("A1", "A2", "A3"), depth_cm = c(250, 1250, 1900))
#'   core |> dplyr::mutate(age = to_age(model, depth_cm / 100))
#' }
#' @export
to_age <- function(table, depths, method = c("linear", "cubic spline"),
                   outside = c("na", "error", "extend")) {
  convert(table, depths, TRUE, method, outside, sys.call())
}

#' @rdname to_age
#' @export
to_depth <- function(table, ages, method = c("linear", "cubic spline"),
                     outside = c("na", "error", "extend")) {
  convert(table, ages, FALSE, method, outside, sys.call())
}

convert <- function(table, values, to_age, method, outside, call) {
  if (!inherits(table, "lomarek_table")) {
    fail(call, sprintf(
      "table must be a lomarek_table (from lomarek_table() or read_lomarek_table()), not %s",
      class_name(table)
    ))
  }
  quantity <- if (to_age) "depth" else "age"
  values <- real_values(values, paste0(quantity, "s"), call)
  method <- one_of(method, c("linear", "cubic spline"), "method", call)
  outside <- one_of(outside, c("na", "error", "extend"), "outside", call)
  converted <- .convert_values(table$depths, table$ages, values, to_age, method, outside == "extend")
  first <- converted$first_outside
  if (outside == "error" && first > 0) {
    fail(call, sprintf("%s %s at element %.0f lies outside the table",
                       quantity, format(values[[first]], digits = 15), first))
  }
  converted$values
}
