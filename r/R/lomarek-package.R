#' lomarek: depth-age conversion through a table of tie points
#'
#' Puts core depths on an age scale, and ages on a depth scale, through a
#' table of tie points by linear or cubic-spline interpolation. The numbers
#' are those of the Lomarek window and of `lomarek-convert`, bit for bit: the
#' package runs the same compiled functions.
#'
#' * [lomarek_table()] and [read_lomarek_table()] make a table, [read_age_model()]
#'   reads one from the columns of a delimited table;
#' * [to_age()] and [to_depth()] convert numeric vectors;
#' * [check_table()] lists what in a setting file may give wrong values;
#' * [age_quantiles()] and [depth_quantiles()] give ranges through an ensemble
#'   of age models drawn from the errors of the tie ages.
#'
#' @useDynLib lomarek, .registration = TRUE
#' @importFrom Rcpp sourceCpp
#' @keywords internal
"_PACKAGE"
