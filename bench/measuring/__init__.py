"""The measurements of bench/measure.py, a module for each kind."""
