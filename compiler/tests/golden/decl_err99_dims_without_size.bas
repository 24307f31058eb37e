DIMS s$ =
