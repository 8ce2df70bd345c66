# Times lomarek's conversions of 1,000,000 depths beside R's approx() on the
# same vectors in the same run: the median processor time of several runs
# each, and its ratio to approx() (below 1: lomarek is faster). approx() has
# no cubic spline, so both methods are set against its linear interpolation.
library(lomarek)

values <- 1e6
runs <- 7

median_seconds <- function(call) {
  times <- numeric(runs)
  for (run in seq_len(runs)) {
    gc()
    start <- proc.time()
    call()
    used <- proc.time() - start
    times[run] <- used[["user.self"]] + used[["sys.self"]]
  }
  median(times)
}

set.seed(7)
unsorted <- runif(values, 0, 7000)
orders <- list(sorted = sort(unsorted), random = unsorted)
cat(sprintf("R package: %s values; median processor time of %d runs; ratio to approx()\n",
            format(values, big.mark = ",", scientific = FALSE), runs))
cat(sprintf("%10s  %-6s  %10s  %18s  %18s\n", "table rows", "order", "approx()", "linear", "cubic spline"))
for (rows in c(10000, 1000000)) {
  k <- seq(0, rows - 1)
  depths <- k * 7000 / rows
  ages <- k * 315000 / rows
  model <- lomarek_table(depths, ages)
  for (order in names(orders)) {
    x <- orders[[order]]
    reference <- median_seconds(function() approx(depths, ages, xout = x))
    # Like for like: the same ages up to rounding, NA where approx() has none.
    stopifnot(isTRUE(all.equal(to_age(model, x), approx(depths, ages, xout = x)$y, tolerance = 1e-12)))
    cells <- vapply(c("linear", "cubic spline"), function(method) {
      seconds <- median_seconds(function() to_age(model, x, method = method))
      sprintf("%6.1f ms (%4.2fx)", seconds * 1000, seconds / reference)
    }, "")
    cat(sprintf("%10s  %-6s  %7.1f ms  %18s  %18s\n", format(rows, big.mark = ",", scientific = FALSE), order,
                reference * 1000, cells[1], cells[2]))
  }
}
