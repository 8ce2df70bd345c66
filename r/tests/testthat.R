library(testthat)
library(lomarek)

test_check("lomarek")
