#' Age and depth ranges from an ensemble of age models
#'
#' Draws `n` age models from the table's tie ages and their 1-sigma errors,
#' converts every value through each of them, and gives the quantiles of the
#' members' results per value: the numbers of `lomarek-convert --ensemble N
#' --seed S --quantiles Q,...` for the same table, seed and quantiles, bit for
#' bit.
#'
#' The age of member m at tie point r is `ages[r] + age_errors[r] * z`, where
#' z is a standard normal deviate from a counter-based generator (Philox)
#' keyed by the seed, the row, the member and its try: the same seed gives the
#' same numbers on every machine, in every front end, at any thread count. A
#' member whose ages reverse (a negative sedimentation rate) is drawn again,
#' unless `keep_reversals = TRUE`. Each member converts as [to_age()] and
#' [to_depth()] do, with the chosen method and outside rule. The quantiles
#' are those of `quantile(type = 7)`'s method.
#'
#' @param table A `lomarek_table` with age errors, from [read_age_model()]
#'   with `age_error` or from [lomarek_table()] with `age_errors`. Every row
#'   needs an error of 0 or more.
#' @param depths,ages Numeric vector of the values to convert.
#' @param probs Probabilities from 0 to 1, taken as percents to 15
#'   significant digits (0.025 as 2.5), as the converter's `--quantiles` reads
#'   them.
#' @param n The number of members, from 1 to 1,000,000.
#' @param seed The generator's key: a whole number from 0 to 2^53.
#' @param method `"linear"` or `"cubic spline"`.
#' @param outside `"na"` gives `NA` for a value that not every member
#'   converts (where the converter writes `error` or the missing marker);
#'   `"error"` stops with an error naming the first such value; `"extend"`
#'   continues each member's end segment or cubic.
#' @param keep_reversals `FALSE` draws a member whose ages reverse again;
#'   `TRUE` keeps it.
#' @return A double matrix with a row per value (named as the values are)
#'   and a column per probability, named as [quantile()] names them
#'   (`"2.5%"`). `NA` and `NaN` inputs stay as they are in every column.
#' @section Errors: A row without an age error, or with a negative or
#'   infinite one, is an error naming its line (`model.txt:12: the row has no
#'   age error, which an ensemble needs`) or, for a table made in R, its row.
#'   A member that cannot be drawn without a reversal in 10,000 tries is an
#'   error that names it (`member 18 could not be drawn without an age
#'   reversal in 10000 tries (most often between rows 5 and 6)`).
#' @seealso [read_age_model()], [to_age()]
#' @examples
#' model <- lomarek_table(c(0, 10, 20, 30), c(0, 1000, 2500, 3000),
#'                        age_errors = c(10, 50, 80, 100))
#' age_quantiles(model, c(5, 15, 25), n = 200)
#' depth_quantiles(model, 2000, probs = c(0.16, 0.5, 0.84), n = 200, seed = 7)
#' @export
age_quantiles <- function(table, depths, probs = c(0.025, 0.5, 0.975), n = 1000, seed = 1,
                          method = c("linear", "cubic spline"), outside = c("na", "error", "extend"),
                          keep_reversals = FALSE) {
  ensemble_quantiles(table, depths, TRUE, probs, n, seed, method, outside, keep_reversals, sys.call())
}

#' @rdname age_quantiles
#' @export
depth_quantiles <- function(table, ages, probs = c(0.025, 0.5, 0.975), n = 1000, seed = 1,
                            method = c("linear", "cubic spline"), outside = c("na", "error", "extend"),
                            keep_reversals = FALSE) {
  ensemble_quantiles(table, ages, FALSE, probs, n, seed, method, outside, keep_reversals, sys.call())
}

ensemble_quantiles <- function(table, values, to_age, probs, n, seed, method, outside, keep_reversals, call) {
  if (!inherits(table, "lomarek_table")) {
    fail(call, sprintf(
      "table must be a lomarek_table (from read_age_model() or lomarek_table()), not %s", class_name(table)
    ))
  }
  errors <- table$age_errors
  if (is.null(errors)) {
    fail(call, paste("the table has no age errors: read it with read_age_model(age_error = ) or make it",
                     "with lomarek_table(age_errors = )"))
  }
  bad <- which(!(errors >= 0 & errors <= .Machine$double.xmax) | is.na(errors))
  if (length(bad) > 0) {
    row <- bad[1]
    why <- if (is.na(errors[row])) "the row has no age error, which an ensemble needs" else
      "the age error is not a number of 0 or more"
    lines <- attr(table, "lines")
    fail(call, if (is.null(lines)) sprintf("row %.0f: %s", row, why) else
      sprintf("%s:%.0f: %s", attr(table, "source"), lines[row], why))
  }
  quantity <- if (to_age) "depth" else "age"
  values <- real_values(values, paste0(quantity, "s"), call)
  if (!is.numeric(probs) || length(probs) == 0 || anyNA(probs) || any(probs < 0 | probs > 1)) {
    fail(call, "probs must be probabilities from 0 to 1")
  }
  if (!is.numeric(n) || length(n) != 1 || is.na(n) || n < 1 || n > 1e6 || n != floor(n)) {
    fail(call, "n must be a whole number of members from 1 to 1000000")
  }
  if (!is.numeric(seed) || length(seed) != 1 || is.na(seed) || seed < 0 || seed > 2^53 || seed != floor(seed)) {
    fail(call, "seed must be a whole number from 0 to 2^53")
  }
  method <- one_of(method, c("linear", "cubic spline"), "method", call)
  outside <- one_of(outside, c("na", "error", "extend"), "outside", call)
  if (!isTRUE(keep_reversals) && !isFALSE(keep_reversals)) {
    fail(call, "keep_reversals must be TRUE or FALSE")
  }
  percent_texts <- sprintf("%.15g", as.double(probs) * 100)
  result <- .ensemble_quantiles(table$depths, table$ages, as.double(errors), as.vector(values), to_age, method,
                                outside == "extend", as.numeric(percent_texts), as.double(n), as.double(seed),
                                keep_reversals)
  if (nzchar(result$draw_failure)) {
    fail(call, paste0(result$draw_failure, "; keep_reversals = TRUE keeps such members"))
  }
  first <- result$first_outside
  if (outside == "error" && first > 0) {
    fail(call, sprintf("%s %s at element %.0f lies outside the table of some members",
                       quantity, format(values[[first]], digits = 15), first))
  }
  quantiles <- result$quantiles
  dimnames(quantiles) <- list(names(values), paste0(percent_texts, "%"))
  quantiles
}
